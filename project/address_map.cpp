/*
 * Builds a semicolon-separated listing of where each enabled item lies in one continuous address
 * range, and saves it. A single Map_Writer runs through the nodes: start_node() sets the two
 * fields shared by a node's lines and has to come before item(), which writes a line and moves the
 * position on by the item's length. Disabled nodes and variables are left out and take up no
 * positions.
 */
#include "address_map.h"

#include "platform/file_access.h"
#include "platform/text_codec.h"

namespace project {
namespace {

const QString line_end = QStringLiteral("\r\n");

QString one_line(QString text) {
    for (QChar& c : text) {
        if (c == u';' || c == u'\r' || c == u'\n')
            c = u' ';
    }
    return text;
}

// The address a node is listed under, wireless nodes included.
std::int32_t map_address(const TNodo& node) {
    return node.Node_ID_Type != Node_ID_Kind_Primary ? node.Node_ID_Secondary
                                                     : node.Node_ID_Primary;
}

std::int64_t map_length(const TVariabile& variable) {
    // The order decides: a time point that meets this test takes 6 even when ForceInteger32 is
    // set, and ForceInteger32 goes before the size from Dimension and Length.
    if (variable.Type_Of_Data == Type_Time_Point && variable.TP_Mod_Regs)
        return 6;
    if (variable.ForceInteger32)
        return 4;
    return field_size(variable.Dimension, variable.Length);
}

class Map_Writer {
public:
    explicit Map_Writer(QString& text) : text_(text) {}

    void start_node(const TNodo& node) {
        address_ = QString::number(map_address(node));
        description_ = one_line(node.Description);
    }

    void item(const QString& what, std::int64_t length) {
        text_ += address_ + QStringLiteral("; ") + description_ + QStringLiteral("; ") + what +
                 QStringLiteral("; ") + QString::number(position_) + QStringLiteral("; ") +
                 QString::number(length) + u';' + line_end;
        position_ += length;
    }

private:
    QString& text_;
    QString address_;
    QString description_;
    // Carried on from node to node, so a later node begins where the one before ended.
    std::int64_t position_ = 0;
};

} // namespace

QString address_map_text(const Node_List& nodes) {
    QString text = QStringLiteral("ID Node; Node Description; Variable Description; Position; "
                                  "Length;") +
                   line_end;
    Map_Writer map(text);
    for (const TNodo& node : nodes) {
        if (!node.Enable)
            continue;
        map.start_node(node);
        if (node.Node_State == 1)
            map.item(QStringLiteral("Node State"), 1);
        if (node.Ident_Num == 1)
            map.item(QStringLiteral("Identification Number"), 4);
        for (const TVariabile& variable : node.Var_List) {
            if (!variable.Enable)
                continue;
            const QString description = one_line(variable.Description);
            map.item(description, map_length(variable));
            // The scale byte follows its variable at once: after a variable at 5 with length 2 it
            // lies at 7, and the next variable at 8.
            if (variable.Scale)
                map.item(QStringLiteral("Scale - ") + description, 1);
        }
    }
    return text;
}

QString address_map_file_name(const QString& chosen) {
    if (chosen.toUpper().contains(QStringLiteral(".CSV")))
        return chosen;
    return chosen + QStringLiteral(".csv");
}

std::optional<platform::File_Error> write_address_map(const QString& path, const Node_List& nodes) {
    const QByteArray bytes = platform::encode_cp1252(address_map_text(nodes));
    return platform::save_whole_file(path, bytes);
}

} // namespace project
