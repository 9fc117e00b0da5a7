#include "scan/vif_decoder.h"

#include "scan/decode_environment.h"
#include "scan/fixed_text.h"
#include "scan/mbus_codes.h"
#include "scan/vif_tables.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace scan {

namespace {

// For each code 0..0x7F, the index of the first row of table that covers it, or -1.
template <std::size_t N>
constexpr std::array<std::int16_t, 128> row_index(const Vif_Row (&table)[N]) {
    std::array<std::int16_t, 128> index{};
    for (std::size_t code = 0; code < index.size(); ++code) {
        index[code] = -1;
        for (std::size_t i = N; i > 0; --i)
            if (code >= table[i - 1].first && code <= table[i - 1].last)
                index[code] = static_cast<std::int16_t>(i - 1);
    }
    return index;
}

template <const auto& Table> const Vif_Row* find_row(std::uint8_t code) {
    static constexpr std::array<std::int16_t, 128> Index = row_index(Table);
    const std::int16_t i = Index[code & 0x7F];
    return i >= 0 ? &Table[static_cast<std::size_t>(i)] : nullptr;
}

QString row_text(const Vif_Row& row, std::uint8_t code) {
    const QStringView text = !row.texts[1].isNull() ? row.texts[code & 3] : row.texts[0];
    return !text.isNull() ? fixed_text(text) : QString();
}

double scaled(double value, const Vif_Row& row, std::uint8_t code) {
    if (!row.scaled)
        return value;
    const int exponent = (code & row.mask) + row.offset;
    const auto power = static_cast<double>(Power_10(std::abs(exponent)));
    // Dividing keeps 12345 * 10^-3 at exactly 12.345 in 15 digits.
    return exponent >= 0 ? value * power : value / power;
}

std::int64_t signed_value(const std::uint8_t* b, int bytes) {
    std::uint64_t raw = 0;
    for (int i = 0; i < bytes; ++i)
        raw |= std::uint64_t{b[i]} << (8 * i);
    const int unused = 64 - 8 * bytes;
    // Sign extension through the top byte of the field.
    return static_cast<std::int64_t>(raw << unused) >> unused;
}

double raw_value(std::uint8_t data_field, std::uint8_t lvar, const Record_Bytes& bytes) {
    const std::uint8_t* b = bytes.App_Data_Val.data();
    const std::span<const std::uint8_t> all(bytes.App_Data_Val);
    switch (data_field) {
    case 1:
        return static_cast<double>(signed_value(b, 1));
    case 2:
        return static_cast<double>(signed_value(b, 2));
    case 3:
        return static_cast<double>(signed_value(b, 3));
    case 4:
        return static_cast<double>(signed_value(b, 4));
    case 5: {
        const std::uint32_t bits = static_cast<std::uint32_t>(signed_value(b, 4));
        float real;
        std::memcpy(&real, &bits, sizeof real);
        return real;
    }
    case 6:
        return static_cast<double>(signed_value(b, 6));
    case 7:
        return static_cast<double>(signed_value(b, 8));
    case 9:
        return static_cast<double>(BCD_To_Int64(all.first(1)));
    case 10:
        return static_cast<double>(BCD_To_Int64(all.first(2)));
    case 11:
        return static_cast<double>(BCD_To_Int64(all.first(3)));
    case 12:
        return static_cast<double>(BCD_To_Int64(all.first(4)));
    case 14:
        return static_cast<double>(BCD_To_Int64(all.first(6)));
    case 13:
        if (lvar >= 0xC0 && lvar <= 0xC9)
            return static_cast<double>(BCD_To_Int64(all.first(lvar - 0xC0)));
        if (lvar >= 0xD0 && lvar <= 0xD9)
            return -static_cast<double>(BCD_To_Int64(all.first(lvar - 0xD0)));
        return 0;
    default:
        return 0;
    }
}

int year_of(std::uint8_t day_byte, std::uint8_t month_byte) {
    return (day_byte >> 5) + ((month_byte >> 1) & 0x78);
}

// The longest text: a weekday, a date and a time with three-digit years.
using Date_Text = Short_Text<40>;

void add_date(Date_Text& out, std::uint8_t day_byte, std::uint8_t month_byte) {
    out.add_two_digits(day_byte & 0x1F);
    out.add(u'/');
    out.add_two_digits(month_byte & 0x0F);
    out.add(u'/');
    out.add_two_digits(year_of(day_byte, month_byte));
}

void add_hms(Date_Text& out, const std::uint8_t* b) {
    out.add_two_digits(b[2] & 0x1F);
    out.add(u':');
    out.add_two_digits(b[1] & 0x3F);
    out.add(u':');
    out.add_two_digits(b[0] & 0x3F);
}

// Type G (date) for data field 2, type F (date and time) for data field 4.
QString date_or_date_time_text(std::uint8_t data_field, const std::uint8_t* b,
                               Shared_Texts& texts) {
    Date_Text out;
    if (data_field == 2) {
        add_date(out, b[0], b[1]);
    } else if (data_field == 4) {
        add_date(out, b[2], b[3]);
        out.add(u' ');
        out.add_two_digits(b[1] & 0x1F);
        out.add(u':');
        out.add_two_digits(b[0] & 0x3F);
    } else {
        return {};
    }
    return texts.text(out.view());
}

constexpr QStringView Weekday_Texts[8] = {u"",          u"Monday ", u"Tuesday ",  u"Wednesday ",
                                          u"Thursday ", u"Friday ", u"Saturday ", u"Sunday "};

void time_point(std::uint8_t data_field, const std::uint8_t* b, QString& desc, QString& text,
                Shared_Texts& texts) {
    switch (data_field) {
    case 2:
        desc = fixed_text(u"Time Point Date (Type G)");
        text = date_or_date_time_text(2, b, texts);
        break;
    case 4:
        desc = fixed_text(u"Time Point Date and Time (Type F)");
        text = date_or_date_time_text(4, b, texts);
        break;
    case 3: {
        desc = fixed_text(u"Time Point Extended Time Point (Type J)");
        Date_Text out;
        add_hms(out, b);
        text = texts.text(out.view());
        break;
    }
    case 6: {
        desc = fixed_text(u"Time Point Extended Date and Time Point (Type I)");
        Date_Text out;
        out.add(Weekday_Texts[(b[2] >> 5) & 7]);
        add_date(out, b[3], b[4]);
        out.add(u' ');
        add_hms(out, b);
        text = texts.text(out.view());
        break;
    }
    default:
        break;
    }
}

struct Working {
    double value = 0;
    int type = -1;
    int index = -1;
    QString desc;
    QString text;
};

void apply_primary(std::uint8_t vif, std::uint8_t data_field, std::int32_t nbyte,
                   const Record_Bytes& bytes, Working& w, Shared_Texts& texts) {
    const std::uint8_t n = vif & 0x7F;
    const Vif_Row& row = *find_row<Primary_Vif_Table>(n); // the table covers 0..0x7F
    w.type = row.code;
    switch (row.kind) {
    case Vif_Kind::time_point:
        time_point(data_field, bytes.App_Data_Val.data(), w.desc, w.text, texts);
        break;
    case Vif_Kind::plain_text: {
        w.desc = row_text(row, n);
        const auto count = std::clamp<std::int32_t>(nbyte, 0, 256);
        w.text =
            QString::fromLatin1(reinterpret_cast<const char*>(bytes.App_Data_Val.data()), count);
        break;
    }
    case Vif_Kind::extension:
        break;
    default:
        w.desc = row_text(row, n);
        w.value = scaled(w.value, row, n);
        break;
    }
}

void apply_extension(std::uint8_t vif, std::uint8_t first_vife, Working& w) {
    const std::uint8_t n = first_vife & 0x7F;
    const Vif_Row* row = vif == 0xFD ? find_row<Vif_FD_Table>(n) : find_row<Vif_FB_Table>(n);
    if (row == nullptr)
        row = &Vif_Extension_Reserved;
    w.desc = row_text(*row, n);
    w.index = row->code;
    w.value = scaled(w.value, *row, n);
}

QString phase_text(std::uint8_t vife) {
    for (const Phase_Text& p : Phase_Texts)
        if (p.code == (vife & 0x7F))
            return fixed_text(p.text);
    return {};
}

void apply_combinable(std::size_t place, std::uint8_t data_field, const Record_Bytes& bytes,
                      Working& w, Shared_Texts& texts) {
    const auto& vifes = bytes.App_Vife_Val;
    for (;;) {
        std::uint8_t vife = vifes[place];
        const std::uint8_t n = vife & 0x7F;
        const Vif_Row* row = find_row<Combinable_Vife_Table>(n);
        if (row == nullptr)
            row = &Combinable_Vife_Reserved;
        if (row->kind == Vif_Kind::phase) {
            if (place < 9) {
                ++place;
                vife = vifes[place];
                w.desc += phase_text(vife);
            }
        } else {
            w.desc += row_text(*row, n);
            if (row->kind != Vif_Kind::reserved && w.index == -1)
                w.index = row->code;
            w.value = scaled(w.value, *row, n);
            if (row->kind == Vif_Kind::date)
                w.text = date_or_date_time_text(data_field, bytes.App_Data_Val.data(), texts);
        }
        if (!(vife & 0x80) || place >= 9)
            break;
        ++place;
    }
}

} // namespace

void Decode_VIF(std::uint8_t VIF, std::uint8_t FirstVIFE, std::uint8_t DataField, std::uint8_t LVAR,
                std::int32_t NByte, TVariable_MBus& Record, const Record_Bytes& Bytes,
                const QLocale& Locale) {
    Shared_Texts texts;
    Decode_VIF(VIF, FirstVIFE, DataField, LVAR, NByte, Record, Bytes, Value_Format(Locale), texts);
}

void Decode_VIF(std::uint8_t VIF, std::uint8_t FirstVIFE, std::uint8_t DataField, std::uint8_t LVAR,
                std::int32_t NByte, TVariable_MBus& Record, const Record_Bytes& Bytes,
                const Value_Format& Format, Shared_Texts& Texts) {
    Working w;
    w.value = raw_value(DataField, LVAR, Bytes);
    apply_primary(VIF, DataField, NByte, Bytes, w, Texts);
    if (VIF == 0xFD || VIF == 0xFB)
        apply_extension(VIF, FirstVIFE, w);

    const bool extension = VIF == 0xFB || VIF == 0xFD;
    if ((VIF & 0x80) && !extension && VIF != 0xFE && VIF != 0xFF)
        apply_combinable(0, DataField, Bytes, w, Texts);
    else if (extension && (FirstVIFE & 0x80))
        apply_combinable(1, DataField, Bytes, w, Texts);

    Record.type_data = static_cast<std::uint16_t>(w.type);
    Record.Type_Data_Vife = w.index == -1 ? 0 : w.index;
    Record.Desc_Type_Data = std::move(w.desc);
    Record.ValueStr = !w.text.isEmpty() ? std::move(w.text) : Format.text(w.value, Texts);
}

} // namespace scan
