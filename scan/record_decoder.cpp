#include "scan/record_decoder.h"

#include "scan/fixed_text.h"
#include "scan/mbus_codes.h"
#include "scan/vif_decoder.h"

#include "platform/hex.h"

#include <array>
#include <tuple>

namespace scan {

namespace {

constexpr std::size_t Max_Extensions = 10;
constexpr std::size_t Max_Unit_Chars = 192;

// One record as read from the block, before it becomes a TVariable_MBus.
struct Raw_Record {
    std::uint8_t dif = 0;
    std::array<std::uint8_t, Max_Extensions> difes{};
    std::size_t numdife = 0;
    std::uint8_t vif = 0;
    std::size_t numvife = 0;
    std::array<std::uint8_t, Max_Unit_Chars> unit{};
    std::size_t unit_len = 0;
    std::uint8_t lvar = 0;
    std::size_t data_len = 0;
    Record_Bytes bytes;

    // Makes ready for the record that starts with first, zeroing only what the last
    // record wrote: the buffers are zero past each record's length.
    void start(std::uint8_t first) {
        std::fill_n(bytes.App_Data_Val.begin(), data_len, 0);
        bytes.App_Vife_Val.fill(0);
        dif = first;
        vif = lvar = 0;
        numdife = numvife = unit_len = data_len = 0;
    }
};

// Reads forward through the block; every read is checked against its end.
class Cursor {
public:
    Cursor(std::span<const std::uint8_t> data, std::size_t pos) : data_(data), pos_(pos) {}
    std::size_t pos() const { return pos_; }
    bool next(std::uint8_t& byte) {
        if (pos_ + 1 >= data_.size())
            return false;
        byte = data_[++pos_];
        return true;
    }
    bool next_bytes(std::uint8_t* out, std::size_t count) {
        if (count > data_.size() - 1 - pos_)
            return false;
        std::copy_n(data_.begin() + pos_ + 1, count, out);
        pos_ += count;
        return true;
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_;
};

struct Data_Field_Text {
    QStringView first;  // DataFieldStr
    QStringView second; // descdim
    std::uint8_t bytes;
    bool bcd;
};

// clang-format off
constexpr Data_Field_Text Data_Fields[16] = {
    {u"",                 u"No data",               0, false},
    {u"8 Bit Integer",    u"8 Bit Integer",         1, false},
    {u"16 Bit Integer",   u"16 Bit Integer",        2, false},
    {u"24 Bit Integer",   u"24 Bit Integer",        3, false},
    {u"32 Bit Integer",   u"32 Bit Integer",        4, false},
    {u"32 Bit Real",      u"32 Bit real",           4, false},
    {u"48 Bit Integer",   u"48 Bit Integer",        6, false},
    {u"64 Bit Integer",   u"64 Bit Integer",        8, false},
    {u"",                 u"Selection for Readout", 0, false},
    {u"2 Digit BCD",      u"2 digit BCD",           1, true},
    {u"4 Digit BCD",      u"4 digit BCD",           2, true},
    {u"6 Digit BCD",      u"6 digit BCD",           3, true},
    {u"8 Digit BCD",      u"8 digit BCD",           4, true},
    {{},                  {},                       0, false}, // variable length: by LVAR
    {u"12 Digit BCD",     u"12 digit BCD",          6, true},
    {u"Special Function", {},                       0, false},
};
// clang-format on

constexpr QStringView Function_Field_Texts[4] = {u"Istantaneous value", u"Maximum value",
                                                 u"Minimum value", u"Value during error state"};

// "$00 ", "$01 ", ... "$FF ": how a DIF, DIFE or VIFE byte is shown; a DIF without
// the space.
constexpr std::array<char16_t, 4 * 256> Dollar_Hex = [] {
    constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::array<char16_t, 4 * 256> table{};
    for (std::size_t b = 0; b < 256; ++b) {
        table[4 * b] = u'$';
        table[4 * b + 1] = digits[b >> 4];
        table[4 * b + 2] = digits[b & 0xF];
        table[4 * b + 3] = u' ';
    }
    return table;
}();

QString dollar_hex(std::uint8_t b) {
    return fixed_text(QStringView(Dollar_Hex.data() + 4 * b, 3));
}

// "$xx " for each byte, one after the other.
QString dollar_hex_list(const std::uint8_t* bytes, std::size_t count, Shared_Texts& texts) {
    if (count == 1)
        return fixed_text(QStringView(Dollar_Hex.data() + 4 * bytes[0], 4));
    Short_Text<4 * Max_Extensions> text;
    for (std::size_t k = 0; k < count; ++k)
        text.add(QStringView(Dollar_Hex.data() + 4 * bytes[k], 4));
    return texts.text(text.view());
}

std::size_t variable_length(std::uint8_t lvar) {
    if (lvar <= 0xBF)
        return lvar;
    if (lvar <= 0xCF)
        return lvar - 0xC0u;
    if (lvar <= 0xDF)
        return lvar - 0xD0u;
    if (lvar <= 0xEF)
        return lvar - 0xE0u;
    if (lvar <= 0xFA)
        return lvar - 0xF0u;
    return 0;
}

bool read_extensions(Cursor& c, std::uint8_t* out, std::size_t& count) {
    std::uint8_t byte = 0x80;
    while (byte & 0x80) {
        if (count == Max_Extensions || !c.next(byte))
            return false;
        out[count++] = byte;
    }
    return true;
}

// Reads the record that starts at c.pos(); false when it crosses the end of the block
// or exceeds the limits of the record buffers.
bool read_record(Cursor& c, Raw_Record& r) {
    const std::uint8_t df = r.dif & 0x0F;
    if (r.dif != 0x0F && r.dif != 0x1F && r.dif != 0x2F) {
        if ((r.dif & 0x80) && !read_extensions(c, r.difes.data(), r.numdife))
            return false;
        if (!c.next(r.vif))
            return false;
        if ((r.vif & 0x7F) == 0x7C) {
            std::uint8_t n;
            if (!c.next(n) || n > Max_Unit_Chars || !c.next_bytes(r.unit.data(), n))
                return false;
            r.unit_len = n;
        }
        if ((r.vif & 0x80) && !read_extensions(c, r.bytes.App_Vife_Val.data(), r.numvife))
            return false;
    }
    r.data_len = Data_Fields[df].bytes;
    if (df == 13) {
        if (!c.next(r.lvar))
            return false;
        r.data_len = variable_length(r.lvar);
    }
    return c.next_bytes(r.bytes.App_Data_Val.data(), r.data_len);
}

// before, n in decimal, after.
QString with_number(QStringView before, std::size_t n, QStringView after) {
    Short_Text<80> text;
    text.add(before);
    text.add_number(n);
    text.add(after);
    return text.text();
}

QString variable_first_text(std::uint8_t lvar, std::size_t n) {
    if (lvar <= 0xBF)
        return with_number(u"Variable Length - ASCII String with ", lvar, u"characters");
    if (lvar <= 0xCF)
        return with_number(u"Variable Length - Positive BCD Number with ", 2 * n, u" digits");
    if (lvar <= 0xDF)
        return with_number(u"Variable Length - Negative BCD Number with ", 2 * n, u" digits");
    if (lvar <= 0xEF)
        return with_number(u"Variable Length - Binary Number with ", n, u" Bytes");
    if (lvar <= 0xFA)
        return with_number(u"Variable Length - Floating Point Number with ", n, u" Bytes");
    return fixed_text(u"Variable Length - Reserved");
}

QString variable_second_text(std::uint8_t lvar, std::size_t n) {
    if (lvar <= 0xBF)
        return with_number(u"Variable length: ASCII string with ", lvar, u" characters");
    if (lvar <= 0xCF)
        return with_number(u"Variable length: Positive BCD number with ", n, u" *2 digits");
    if (lvar <= 0xDF)
        return with_number(u"Variable length: Negative BCD number with ", n, u" *2 digits");
    if (lvar <= 0xEF)
        return with_number(u"Variable length: Binary number with ", n, u" bytes");
    if (lvar <= 0xFA)
        return with_number(u"Variable length: Floating Point number with ", n, u" bytes");
    return fixed_text(u"Variable length: Reserved");
}

enum class Outcome { keep, skip, stop };

struct Stamp {
    QString date;
    QString time;
    Value_Format format;
    TMBusType type;
};

void fill_dib(const Raw_Record& r, TVariable_MBus& v, Shared_Texts& texts) {
    v.function_fild = (r.dif >> 4) & 3;
    v.storage_number = (r.dif >> 6) & 1;
    if (r.numdife == 0)
        return;
    std::int64_t storage = 0;
    std::uint32_t tariff = 0;
    std::uint32_t unit = 0;
    for (std::size_t k = 0; k < r.numdife; ++k) {
        const std::uint8_t d = r.difes[k];
        storage |= std::int64_t{d & 0x0F} << (4 * k);
        tariff |= std::uint32_t{(d >> 4) & 3u} << (2 * k);
        unit |= std::uint32_t{(d >> 6) & 1u} << k;
    }
    v.DIFE = dollar_hex_list(r.difes.data(), r.numdife, texts);
    v.numdife = static_cast<std::int32_t>(r.numdife);
    v.storage_number += 2 * storage;
    v.tarif = static_cast<std::uint16_t>(tariff);
    v.device = static_cast<std::uint16_t>(unit);
}

// Turns a read record into a TVariable_MBus; skip drops it and goes on, stop ends
// the block.
Outcome build_record(const Raw_Record& r, const Stamp& stamp, Shared_Texts& texts,
                     TVariable_MBus& v) {
    const std::uint8_t df = r.dif & 0x0F;
    const Data_Field_Text& field = Data_Fields[df];
    v.Is_BCD = field.bcd;
    v.DataFieldStr = df == 13 ? variable_first_text(r.lvar, r.data_len) : fixed_text(field.first);
    v.datagiorno = stamp.date;
    v.tempo = stamp.time;
    v.Real_Wireless_Var = true;
    v.DIF = dollar_hex(r.dif);

    if (df == 15) {
        if (r.dif == 0x2F) {
            if (stamp.type != TMBusType::mtWireless)
                return Outcome::skip;
            v.Real_Wireless_Var = false;
            return Outcome::keep;
        }
        return (r.dif & 0x80) ? Outcome::skip : Outcome::stop;
    }
    if (df == 8)
        return Outcome::stop; // a readout selection, not data

    v.dimension = df;
    if (df == 13) {
        v.descdim = variable_second_text(r.lvar, r.data_len);
        v.nbyte = static_cast<std::int32_t>(r.data_len);
        if (r.lvar >= 0xFB) {
            v.errata = true;
            v.sterror = fixed_text(u"Non analizabile");
        }
    } else {
        v.descdim = fixed_text(field.second);
        v.nbyte = field.bytes;
    }
    fill_dib(r, v, texts);

    v.VIF = r.vif;
    if (r.vif == 0x7E || r.vif == 0xFE)
        return Outcome::stop; // any VIF: a readout selection
    if ((r.vif & 0x7F) == 0x7C) {
        v.casovif = 101;
        Short_Text<Max_Unit_Chars> unit;
        for (std::size_t i = r.unit_len; i > 0; --i)
            unit.add(r.unit[i - 1]); // sent last character first
        v.VIF_ASCII = texts.text(unit.view());
    } else if ((r.vif & 0x7F) <= 0x7A) {
        v.vifvalue = r.vif;
        v.casovif = 0;
    } else if (r.vif == 0xFB || r.vif == 0xFD) {
        v.casovif = r.vif == 0xFB ? 2 : 1;
        v.vifvalue = r.bytes.App_Vife_Val[0];
    } else if ((r.vif & 0x7F) == 0x7F) {
        v.casovif = 100;
    }
    if (r.numvife > 0) {
        v.PrinVIFE = r.bytes.App_Vife_Val[0];
        v.VIFE = dollar_hex_list(r.bytes.App_Vife_Val.data(), r.numvife, texts);
    }

    char16_t data_digits[2 * std::tuple_size_v<decltype(Record_Bytes::App_Data_Val)>];
    platform::hex_units(std::span(r.bytes.App_Data_Val).first(r.data_len), data_digits);
    v.totdati = texts.text(QStringView(data_digits, static_cast<qsizetype>(2 * r.data_len)));
    std::uint32_t a = 0, b = 0;
    for (std::size_t k = 0; k < r.data_len; ++k) {
        const std::uint8_t byte = r.bytes.App_Data_Val[k];
        if (k < 4)
            a |= std::uint32_t{byte} << (8 * k);
        else if (k < 8)
            b |= std::uint32_t{byte} << (8 * (k - 4));
    }
    v.dato_A = static_cast<std::int32_t>(a);
    v.dato_B = static_cast<std::int32_t>(b);

    Decode_VIF(r.vif, r.bytes.App_Vife_Val[0], df, r.lvar, v.nbyte, v, r.bytes, stamp.format,
               texts);
    v.FunctionFieldStr = fixed_text(Function_Field_Texts[v.function_fild]);
    return Outcome::keep;
}

// What the records of a block need at most: how many of them, and how many UTF-16
// units their texts take in a shared block.
struct Block_Needs {
    std::size_t records = 0;
    std::size_t text_units = 0;
};

Block_Needs block_needs(std::span<const std::uint8_t> Data) {
    // Per record, with a terminating zero each: the data digits, the DIFE and VIFE
    // lists, the unit text, and the value or date texts (one per VIFE at most, and one).
    constexpr std::size_t Value_Units = Value_Format::Max_Text + 1;
    Block_Needs needs;
    std::size_t pos = 0;
    Raw_Record r;
    while (pos < Data.size()) {
        r.start(Data[pos]);
        Cursor c(Data, pos);
        if (!read_record(c, r))
            break;
        ++needs.records;
        needs.text_units += 2 * r.data_len + 1 + 4 * r.numdife + 1 + 4 * r.numvife + 1 +
                            r.unit_len + 1 + (r.numvife + 1) * Value_Units;
        pos = c.pos() + 1;
    }
    return needs;
}

} // namespace

bool Decode_Data_Records(std::vector<TVariable_MBus>& List, std::span<const std::uint8_t> Data,
                         TMBusType MBusType, const Decode_Environment& Env) {
    return Decode_Data_Records(List, Data, MBusType, Env, Env.Now());
}

bool Decode_Data_Records(std::vector<TVariable_MBus>& List, std::span<const std::uint8_t> Data,
                         TMBusType MBusType, const Decode_Environment& Env, const QDateTime& Now) {
    Stamp_Texts texts = record_stamp_texts(Env.Locale, Now);
    const Stamp stamp{std::move(texts.date), std::move(texts.time), Value_Format::of(Env.Locale),
                      MBusType};
    const Block_Needs needs = block_needs(Data);
    List.reserve(List.size() + needs.records);
    Shared_Texts shared(needs.text_units);
    bool result = true;
    std::size_t pos = 0;
    Raw_Record r;
    while (pos < Data.size()) {
        r.start(Data[pos]);
        Cursor c(Data, pos);
        if (!read_record(c, r))
            break;
        pos = c.pos();
        if (r.dif == 0x1F)
            result = false;
        TVariable_MBus& v = List.emplace_back();
        const Outcome outcome = build_record(r, stamp, shared, v);
        if (outcome != Outcome::keep)
            List.pop_back();
        if (outcome == Outcome::stop)
            break;
        ++pos;
    }
    return result;
}

int Decode_Wired_Frame(Scanned_Meters& Meters, int Index, std::span<const std::uint8_t> Frame,
                       bool& Last, const Decode_Environment& Env) {
    Last = true;
    // Header through the signature (19 bytes), then the checksum and the stop byte.
    constexpr std::size_t Header_Size = 19;
    if (Frame.size() < Header_Size + 2)
        return Index;
    const std::vector<std::uint8_t> frame(Frame.begin(), Frame.end()); // our own copy

    std::vector<TVariable_MBus> records;
    Last = Decode_Data_Records(
        records, std::span(frame).subspan(Header_Size, frame.size() - Header_Size - 2),
        TMBusType::mtWired, Env);

    auto lists = Meters.lock();
    auto& slaves = lists.List_Slave;
    if (Index < 0 || static_cast<std::size_t>(Index) >= slaves.size()) {
        TSlave_MBus slave;
        slave.Primary_Addresss = frame[5];
        const std::uint32_t id =
            frame[7] | (frame[8] << 8) | (frame[9] << 16) | (std::uint32_t{frame[10]} << 24);
        slave.Secondary_Addresss = platform::hex_number_string(id, 2);
        slave.Manufacture = frame[11] | (frame[12] << 8);
        slave.Version = frame[13];
        slave.Medium = frame[14];
        slave.Status = frame[16];
        slave.descmedium = Trova_Medium(slave.Medium);
        slave.descManufacture = Trova_Man(slave.Manufacture);
        slaves.push_back(std::move(slave));
        Index = static_cast<int>(slaves.size() - 1);
    }
    auto& list = slaves[static_cast<std::size_t>(Index)].List_Var;
    if (list.empty())
        list = std::move(records);
    else
        list.insert(list.end(), std::make_move_iterator(records.begin()),
                    std::make_move_iterator(records.end()));
    return Index;
}

} // namespace scan
