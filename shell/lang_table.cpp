#include "shell/lang_table.h"

#include "platform/int_parse.h"
#include "platform/paths.h"
#include "platform/text_codec.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace shell {
namespace {

const QString comment_mark = QStringLiteral("/#/");
constexpr char16_t pilcrow = u'\u00B6';

// The text between "STR" and "=", trimmed. Language files put one separator before "=",
// usually a blank; a separator that is not a digit is dropped when the number cannot be
// read with it, so "STR12 = x", "STR12x= x" and "STR12=x" all mean 12.
std::optional<int> lang_line_number(QStringView between) {
    const QString number = platform::trim_blanks(between);
    if (const auto value = platform::parse_int32(number))
        return *value;
    if (number.isEmpty() || (number.back() >= u'0' && number.back() <= u'9'))
        return std::nullopt;
    return platform::parse_int32(platform::trim_blanks(QStringView(number).chopped(1)));
}

// "/#/" starts a comment; pilcrows keep the blanks of the text between them.
std::optional<QString> lang_line_text(QStringView after_equals) {
    QString text = platform::trim_blanks(after_equals);
    if (text.isEmpty())
        return std::nullopt;
    if (const qsizetype comment = text.indexOf(comment_mark); comment >= 0) {
        text = platform::trim_blanks(QStringView(text).left(comment));
        // A line that holds only a note leaves the entry as it was.
        if (text.isEmpty())
            return std::nullopt;
    }
    if (text.startsWith(pilcrow))
        text.remove(0, 1);
    if (const qsizetype end = text.indexOf(pilcrow); end >= 0)
        text.truncate(end);
    return text;
}

// A damaged line costs its own entry only: the rest of the file still sets its texts.
platform::File_Error too_long_lines_error(const QString& file_name, qsizetype first,
                                          qsizetype count) {
    using platform::Message;
    return platform::File_Error{
        .file = file_name,
        .line = static_cast<int>(std::min<qsizetype>(first, std::numeric_limits<int>::max())),
        .message = count == 1 ? Message(u"the line is longer than %1 characters; it is skipped "
                                        u"and the rest of the file is read",
                                        Lang_Line_Max)
                              : Message(u"%1 lines are longer than %2 characters, the first "
                                        u"here; they are skipped and the rest of the file is "
                                        u"read",
                                        count, Lang_Line_Max)};
}

QString error_text(const std::optional<platform::File_Error>& error, const Lang_Table& table) {
    return error ? error->text(table) : QString();
}

} // namespace

platform::Message table_text(int number) {
    return platform::Message::table_text(number, builtin_english_text(number).toString());
}

QString Lang_Table::text(int number) const {
    if (number < 0 || number >= Lang_Count || number >= Lang_List.size())
        return {};
    return Lang_List[number];
}

bool Lang_Table::holds_builtin(int number) const {
    return number >= 0 && number < Lang_Size && text(number) == builtin_english_text(number);
}

std::optional<Lang_Line> parse_lang_line(QStringView line) {
    const QString trimmed = platform::trim_blanks(line);
    if (!trimmed.startsWith(QLatin1String("STR")))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QStringView view(trimmed);
    const auto number = lang_line_number(view.sliced(3, equals - 3));
    if (!number || *number < 0 || *number >= Lang_Size)
        return std::nullopt;
    auto text = lang_line_text(view.sliced(equals + 1));
    if (!text)
        return std::nullopt;
    return Lang_Line{*number, std::move(*text)};
}

void Set_Default_Lang(Lang_Table& table) {
    table.Lang_List.clear();
    table.Lang_List.reserve(Lang_Size);
    for (int number = 0; number < Lang_Size; ++number)
        table.Lang_List.append(builtin_english_text(number).toString());
    table.Lang_Count = Lang_Size;
}

std::optional<platform::File_Error> Read_Lang_File(Lang_Table& table, const QString& file_name) {
    const platform::Text_File file = platform::load_text_file(file_name);
    if (file.error)
        return file.error;
    const qsizetype count = std::min<qsizetype>(table.Lang_Count, table.Lang_List.size());
    qsizetype first_long_line = 0;
    qsizetype long_lines = 0;
    platform::for_each_line(file.text, [&](qsizetype number, QStringView line) {
        if (line.size() > Lang_Line_Max) {
            if (long_lines++ == 0)
                first_long_line = number;
            return;
        }
        auto entry = parse_lang_line(line);
        if (entry && entry->number < count)
            table.Lang_List[entry->number] = std::move(entry->text);
    });
    if (long_lines == 0)
        return std::nullopt;
    return too_long_lines_error(file_name, first_long_line, long_lines);
}

QString Load_Lang(Lang_Table& table, const QString& Path_Language, QString& Language) {
    Set_Default_Lang(table);
    const QString chosen = platform::join_path({Path_Language, Language + QStringLiteral(".lng")});
    if (QFileInfo::exists(chosen))
        return error_text(Read_Lang_File(table, chosen), table);
    Language = QStringLiteral("English");
    const QString english = platform::join_path({Path_Language, QStringLiteral("English.lng")});
    if (QFileInfo::exists(english))
        return error_text(Read_Lang_File(table, english), table);
    return {};
}

} // namespace shell
