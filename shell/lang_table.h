#pragma once

#include "platform/file_error.h"
#include "platform/own_texts.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace shell {

// Number of texts in the language table: the windows' texts 0 to 1899 and the system's
// own texts from 2000 (platform/own_texts.h), which messages are made of.
constexpr int Lang_Size = platform::own_text_end;
// The first number past the windows' texts.
constexpr int Lang_Window_Texts = 1900;

// The built-in English text of a number, 0 to Lang_Size - 1.
QStringView builtin_english_text(int number);

// A text of the table as a part of a message, such as the label of a field that the
// message names: shown in the chosen language, in English without the table.
platform::Message table_text(int number);

// The language table: texts addressed by number.
struct Lang_Table final : platform::Texts {
    QStringList Lang_List;
    int Lang_Count = 0;
    // The text of a number; an empty text outside 0..Lang_Count-1.
    QString text(int number) const override;
    // Whether the number holds its built-in English text, which the windows were laid out
    // for.
    bool holds_builtin(int number) const;
};

// One entry of a language file: "STR", the number, a separator, "=" and the text.
struct Lang_Line {
    int number;
    QString text;
};
// Reads one line of a language file; nothing when the line sets no entry of the table.
std::optional<Lang_Line> parse_lang_line(QStringView line);

// The longest line of a language file that is read; real texts are far shorter.
constexpr qsizetype Lang_Line_Max = 64 * 1024;

// Empties the table and fills it with the built-in English texts.
void Set_Default_Lang(Lang_Table& table);
// Overlays the table with the entries of one language file. Returns the file error; the
// table keeps what it held when the file cannot be read. Lines longer than Lang_Line_Max
// characters are skipped like any other line that sets no entry, the rest of the file
// is read, and the error names the first of them.
std::optional<platform::File_Error> Read_Lang_File(Lang_Table& table, const QString& file_name);
// Builds the table for `Language` from the folder `Path_Language`; sets `Language` to
// "English" when its file is missing. Returns the text of the file error, empty when
// none.
QString Load_Lang(Lang_Table& table, const QString& Path_Language, QString& Language);

} // namespace shell
