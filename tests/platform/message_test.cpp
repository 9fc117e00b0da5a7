#include "platform/file_error.h"
#include "platform/message.h"
#include "platform/system_cause.h"

#include <QHash>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <locale.h>

namespace {

using platform::File_Error;
using platform::Message;

// A language table of a test: the texts it sets, nothing for the others.
class Table final : public platform::Texts {
public:
    QString text(int number) const override { return texts.value(number); }
    QHash<int, QString> texts;
};

TEST(Fill_Places, PutsEachPartInOnePass) {
    // clang-format off
    const struct { const char* text; QStringList parts; const char* filled; } cases[] = {
        {"%1 of %2",           {"a", "b"},        "a of b"},
        {"%2 before %1",       {"a", "b"},        "b before a"},
        {"%1 and %1",          {"x"},             "x and x"},
        // A part holding a place marker is not read again.
        {"%1: %2",             {"%2", "b"},       "%2: b"},
        // A place without a part, and a percent sign that marks no place, stay.
        {"%1 %3 %0 100% %",    {"a", "b"},        "a %3 %0 100% %"},
        // Places run to %9: %10 is the first part and a 0.
        {"%10",                {"x"},             "x0"},
        {"",                   {"a"},             ""},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(platform::fill_places(QString::fromUtf8(c.text), c.parts),
                  QString::fromUtf8(c.filled))
            << c.text;
}

TEST(Message, IsShownInTheWordsOfTheTableAndInEnglishWithoutOne) {
    const Message message(u"%1 copies set aside before; remove some of them", 7);
    Table table;
    EXPECT_EQ(message.text(table),
              QStringLiteral("7 copies set aside before; remove some of them"));
    EXPECT_EQ(message.english(), message.text(table));
    table.texts[platform::Own_Text(u"%1 copies set aside before; remove some of them").number()] =
        QStringLiteral("%1 Kopien");
    EXPECT_EQ(message.text(table), QStringLiteral("7 Kopien"));
    EXPECT_EQ(message.english(), QStringLiteral("7 copies set aside before; remove some of them"));
}

TEST(Message, PartsAreTranslatedToo) {
    // A table text (a field's label, with its English), a nested own text and words shown
    // as they are.
    const Message message(
        u"Error!! %1 %2", Message::table_text(526, QStringLiteral("VIF")),
        Message(u"%1 is not an IPv4 address", Message::verbatim(QStringLiteral("x"))));
    Table table;
    EXPECT_EQ(message.english(), QStringLiteral("Error!! VIF x is not an IPv4 address"));
    table.texts[526] = QStringLiteral("Etikett");
    table.texts[platform::Own_Text(u"%1 is not an IPv4 address").number()] =
        QStringLiteral("%1 ist keine IPv4-Adresse");
    EXPECT_EQ(message.text(table), QStringLiteral("Error!! Etikett x ist keine IPv4-Adresse"));
}

TEST(Message, PiecesFollowEachOther) {
    Message message = Message::verbatim(QStringLiteral("a"));
    message += Message(u"%1 and %2", 1, 2);
    EXPECT_EQ((message + Message::verbatim(QStringLiteral("."))).english(),
              QStringLiteral("a1 and 2."));
    EXPECT_TRUE(Message().isEmpty());
    EXPECT_EQ(Message().english(), QString());
}

TEST(File_Error, ItsFrameIsTranslated) {
    const File_Error error{.file = QStringLiteral("/p/M_Bus.xml"),
                           .line = 3,
                           .column = 2,
                           .element = Message::verbatim(QStringLiteral("Nodo 1")),
                           .attribute = QStringLiteral("Dim"),
                           .message = platform::system_cause(EACCES)};
    EXPECT_EQ(error.english_text(), QStringLiteral("File /p/M_Bus.xml, line 3, column 2: element "
                                                   "Nodo 1, attribute Dim: Permission denied"));
    Table table;
    table.texts[2000] = QStringLiteral("Datei %1");
    table.texts[2001] = QStringLiteral(", Zeile %1");
    table.texts[2002] = QStringLiteral(", Spalte %1");
    table.texts[2003] = QStringLiteral("Element %1");
    table.texts[2004] = QStringLiteral("Attribut %1");
    table.texts[2306] = QStringLiteral("Zugriff verweigert");
    EXPECT_EQ(error.text(table), QStringLiteral("Datei /p/M_Bus.xml, Zeile 3, Spalte 2: Element "
                                                "Nodo 1, Attribut Dim: Zugriff verweigert"));
}

// The causes a save or a socket meets are the system's own words, unchanged, and a table
// translates them; a cause the program does not know keeps the system's words.
TEST(System_Cause, SpeaksTheSystemsWordsAndIsTranslated) {
    // The system's English, whatever the locale of the machine.
    const locale_t c_locale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    ASSERT_NE(c_locale, locale_t(0));
    const auto system_words = [&](int error) {
        return QString::fromLatin1(::strerror_l(error, c_locale));
    };
    Table everything;
    for (int n = platform::own_text_first; n < platform::own_text_end; ++n)
        everything.texts[n] = QStringLiteral("T%1").arg(n);
    for (const int error : {EACCES, EROFS,  ENOSPC,  EFBIG,        EDQUOT,     EIO,          ENOENT,
                            EEXIST, EISDIR, ENOTDIR, ENAMETOOLONG, ELOOP,      EXDEV,        EMFILE,
                            ENFILE, EPERM,  EBUSY,   ETXTBSY,      EADDRINUSE, EADDRNOTAVAIL}) {
        const Message cause = platform::system_cause(error);
        EXPECT_EQ(cause.english(), system_words(error)) << error;
        EXPECT_TRUE(cause.text(everything).startsWith(u'T')) << error;
    }
    const Message unknown = platform::system_cause(EDOM);
    EXPECT_EQ(unknown.english(), QString::fromLocal8Bit(std::strerror(EDOM)));
    EXPECT_EQ(unknown.text(everything), unknown.english());
    ::freelocale(c_locale);
}

} // namespace
