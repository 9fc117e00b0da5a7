/*
 * Turns the network's nodes and variables into the tables of an image: all node records, then all
 * variable records, then the VIF texts. Append_Tables runs the steps in the order they depend on:
 * Assign_Addresses sets the process-image addresses, Lay_Out_Tables sets the offsets inside the
 * table image, the size is checked, and Write_Tables copies the results out. The offsets are
 * computed from Table_Shape before a byte is written, so the record writers must emit exactly as
 * many bytes as the shape says.
 */
#include "table_image.h"

#include "compiler/image_bytes.h"

namespace compiler {
namespace {

// Bytes of a value by its dimension (8, 16, 32, 64, 24, 48 bits, 32-bit real); a
// variable-length value takes its Length, any other dimension 2.
constexpr int Dimension_Size[] = {1, 2, 4, 8, 3, 6, 4};
// DIF data-field codes of the same dimensions, variable length last.
constexpr std::uint8_t Dimension_DIF[] = {1, 2, 4, 7, 3, 6, 5, 13};

// Variable length is dimension 7, just past the end of the seven-entry size table; without the
// first test it would get the default of 2 instead of its own Length.
int dimension_size(const TVariabile& v) {
    if (v.Dimension == Dimension_Variable_Length)
        return v.Length;
    if (v.Dimension < std::size(Dimension_Size))
        return Dimension_Size[v.Dimension];
    return 2;
}

constexpr std::uint32_t Max_Image_Address = 0xFFFF;

// The fields that every node record starts with.
void write_node_head(QByteArray& image, const TNodo& n) {
    // The head takes 13 bytes: 1 + 4 + 2 + 4 + 1 + 1. Both node record layouts build on that
    // count.
    put8(image, n.ID_Type);
    put32_msb_first(image, n.ID);
    put16(image, static_cast<std::uint32_t>(n.Vars.size()));
    put32(image, n.Add);
    put8(image, n.SND_NKE);
    put8(image, n.Reset_App);
}

// The CANopen model's node record: the node's flags in one option byte, the variables'
// start address where the manufacturer data would begin, no signal strength.
void write_canopen_node_record(QByteArray& image, const TNodo& n, const TAdd_Nodo& add) {
    write_node_head(image, n);
    // Only a flag of exactly 1 sets its bit, the same test by which Assign_Addresses reserves
    // bytes. Node state and identification number without BCD conversion give 1 + 2 = 3.
    put8(image, (n.Node_State == 1 ? 1u : 0u) | (n.Ident_Num == 1 ? 2u : 0u) |
                    (n.BCDtoINT_IN == 1 ? 4u : 0u));
    put16(image, add.Add_NS);
    put16(image, add.Add_IN);
    put8(image, n.Swap_IN);
    put8(image, n.Var_Type);
    put8(image, n.Cut_After);
    // The zero fields keep their places so that the record comes to 29 bytes, 13 of the head and
    // 16 here.
    put8(image, 0); // MSD_Length
    put8(image, 0); // MSD_Offset
    put16(image, add.Add_Start_Var);
    put16(image, 0); // Add_RSSI
    put16(image, 0); // Access_Number
}

void write_node_record(QByteArray& image, const TNodo& n, const TAdd_Nodo& add,
                       const Table_Shape& shape) {
    if (shape.node_record == CANopen_Node_Record) {
        write_canopen_node_record(image, n, add);
        return;
    }
    write_node_head(image, n);
    put8(image, n.Node_State);
    put16(image, add.Add_NS);
    put8(image, n.Ident_Num);
    put16(image, add.Add_IN);
    put8(image, n.BCDtoINT_IN);
    put8(image, n.Swap_IN);
    put8(image, n.Var_Type);
    put8(image, n.Cut_After);
    // These three bytes extend the 23-byte record to 26.
    if (shape.node_record == 26) {
        put8(image, n.RSSI);
        put16(image, add.Add_RSSI);
    }
}

void write_variable_record(QByteArray& image, const TVariabile& v, const Table_Shape& shape) {
    // The PROFIBUS layout replaces the single Options byte with BCDtoINT and SWAP here and
    // TP_Mod_Regs further down, which makes 26 - 1 + 3 = 28 bytes.
    const bool profibus = shape.var_record == 28;
    put8(image, v.Type_Of_Data);
    put8(image, v.Function_Field);
    put8(image, DIF_Code(v.Dimension));
    put16(image, v.Image_Address);
    put8(image, v.Scale);
    put16(image, v.Scale_Address);
    put8(image, v.Unita);
    put32(image, v.Storage_Num);
    put32(image, v.Tarif);
    put8(image, v.VIFE);
    if (profibus) {
        put8(image, v.BCDtoINT);
        put8(image, v.SWAP);
    } else {
        put8(image, v.Options);
    }
    put8(image, v.Length);
    put8(image, v.Len_VIF_ASCII);
    put32(image, v.Address_VIF_ASCII);
    if (profibus)
        put8(image, v.TP_Mod_Regs);
    put8(image, v.Position);
}

} // namespace

int Process_Image_Size(const TVariabile& v) {
    // The time-point test comes first, so a time point with both option bits set takes 6 bytes,
    // not 4.
    if (v.Type_Of_Data == Type_Time_Point && (v.Options & Option_Bit::TP_Mod_Regs))
        return 6;
    if (v.Options & Option_Bit::ForceInteger32)
        return 4;
    return dimension_size(v);
}

int PROFIBUS_Image_Size(const TVariabile& v) {
    if (v.Type_Of_Data == Type_Time_Point && v.TP_Mod_Regs == 1)
        return 5;
    return dimension_size(v);
}

std::uint8_t DIF_Code(std::uint8_t dimension) {
    // A dimension above 7 gets code 2, in step with the 2 bytes that dimension_size gives it.
    return dimension < std::size(Dimension_DIF) ? Dimension_DIF[dimension] : 2;
}

void Assign_Addresses(std::vector<TNodo>& nodes, std::vector<TAdd_Nodo>& adds,
                      const Address_Plan& plan, const Project_File& mbus) {
    // Entry i belongs to node i; Write_Tables relies on the same pairing.
    adds.assign(nodes.size(), TAdd_Nodo{});
    std::uint32_t running = plan.start;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        TNodo& n = nodes[i];
        TAdd_Nodo& add = adds[i];
        // With start 2, a node that has a state byte and an identification number but no signal
        // strength gets Add_NS 2, Add_IN 3, Add_RSSI 7 and Add_Start_Var 7. A 4-byte variable with
        // a scale byte then has its value at 7 and the scale at 11, and the next address is 12. An
        // item that is switched off still gets an address, but reserves no bytes, so it shares
        // that of whatever follows.
        std::uint32_t a = plan.restart_each_node ? plan.start : running;
        add.Add_NS = a;
        a += n.Node_State == 1 ? 1 : 0;
        add.Add_IN = a;
        a += n.Ident_Num == 1 ? 4 : 0;
        add.Add_RSSI = a;
        a += n.RSSI == 1 ? 2 : 0;
        add.Add_Start_Var = a;
        for (TVariabile& v : n.Vars) {
            v.Image_Address = a;
            a += static_cast<std::uint32_t>(plan.value_size(v));
            v.Scale_Address = a;
            a += v.Scale == 1 ? 1 : 0;
            // Every earlier address of the node is below this one.
            if (v.Scale_Address > Max_Image_Address)
                mbus.fail(variable_place(n.file_index, v.file_index), {},
                          platform::Message(u"the process-image address %1 is above the image's "
                                            u"highest address 65535 (0xFFFF)",
                                            v.Scale_Address));
        }
        running = a;
    }
}

std::uint32_t Lay_Out_Tables(std::vector<TNodo>& nodes, std::uint32_t node_table,
                             const Table_Shape& shape) {
    // With the node table at 8 and two 23-byte records, the variable records start at 54. If the
    // first node has three variables of 28 bytes, the second node's Add is 54 + 84 = 138.
    std::uint32_t offset =
        node_table + static_cast<std::uint32_t>(shape.node_record * nodes.size());
    for (TNodo& n : nodes) {
        n.Add = offset;
        offset += static_cast<std::uint32_t>(shape.var_record * n.Vars.size());
    }
    // The texts come after the last variable record, in the node and variable order that
    // Write_Tables follows. Len_VIF_ASCII must equal the size of VIF_ASCII: offsets advance by the
    // former, while writing appends the latter.
    for (TNodo& n : nodes) {
        for (TVariabile& v : n.Vars) {
            v.Address_VIF_ASCII = offset;
            offset += v.Len_VIF_ASCII;
        }
    }
    return offset;
}

void Check_Image_Size(qint64 bytes, const Project_File& mbus) {
    // An image of exactly Image_Capacity bytes still passes. Append_Tables checks the tables
    // alone, so a caller that adds a trailer checks again, as Build_PROFIBUS_Tables does.
    if (bytes > Image_Capacity)
        mbus.fail(
            {}, {},
            platform::Message(
                u"the network needs an image of at least %1 bytes; an image holds at most %2 bytes",
                bytes, Image_Capacity));
}

void Write_Tables(QByteArray& image, const std::vector<TNodo>& nodes,
                  const std::vector<TAdd_Nodo>& adds, const Table_Shape& shape) {
    for (std::size_t i = 0; i < nodes.size(); ++i)
        write_node_record(image, nodes[i], adds[i], shape);
    for (const TNodo& n : nodes)
        for (const TVariabile& v : n.Vars)
            write_variable_record(image, v, shape);
    // The converter reads each text from its last character to its first.
    for (const TNodo& n : nodes)
        for (const TVariabile& v : n.Vars)
            for (qsizetype i = v.VIF_ASCII.size(); i-- > 0;)
                image.append(v.VIF_ASCII[i]);
}

std::uint32_t Append_Tables(QByteArray& image, std::vector<TNodo>& nodes, const Address_Plan& plan,
                            const Table_Shape& shape, const Project_File& mbus) {
    std::vector<TAdd_Nodo> adds;
    Assign_Addresses(nodes, adds, plan, mbus);
    // The node table starts at the image's present end, so the caller must have appended its whole
    // header before this call.
    const std::uint32_t trailer =
        Lay_Out_Tables(nodes, static_cast<std::uint32_t>(image.size()), shape);
    // Checking the computed size first stops an oversized network before memory is reserved or any
    // table is appended.
    Check_Image_Size(trailer, mbus);
    image.reserve(qsizetype(trailer) + 64); // the tables, and room for any trailer
    Write_Tables(image, nodes, adds, shape);
    return trailer;
}

platform::Message node_place(int node_index) {
    return platform::Message::verbatim(QStringLiteral("Nodo %1").arg(node_index));
}

platform::Message variable_place(int node_index, int variable_index) {
    return platform::Message(
        u"%1 of %2",
        platform::Message::verbatim(QStringLiteral("Variabile %1").arg(variable_index)),
        node_place(node_index));
}

} // namespace compiler
