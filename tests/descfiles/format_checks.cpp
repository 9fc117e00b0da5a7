/*
 * Checks the text of three kinds of device description, GSD, GSDML and EDS, and returns what it
 * finds as a list of readable problems. An empty list means that no check objected. Each of the
 * three checkers first passes its bytes through the same line-end test, then parses the format in
 * its own way, gathers what the text declares, and compares the declarations with each other:
 * totals with modules, references with identifiers, listed objects with sections. Problems are
 * appended as they turn up and checking mostly carries on, so one cause can produce several
 * entries. The checkers keep no results between calls.
 */
#include "format_checks.h"

#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <pugixml.hpp>

#include <map>
#include <optional>
#include <vector>

namespace descfiles_test {
namespace {

// The lines of a text whose every line ends in CR LF; a problem for anything else.
QStringList crlf_lines(const QByteArray& bytes, QStringList& problems) {
    // Empty input is reported here too, since it has no final CR LF.
    if (!bytes.endsWith("\r\n"))
        problems << QStringLiteral("the text does not end with CR LF");
    // Finds a LF without a CR before it or a CR without a LF after it. The tests for index 0 and
    // the last index keep the neighbour lookup inside the array. Only the first offender is
    // reported, because a text with the wrong line ends throughout would otherwise give one
    // problem per line.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool lf_alone = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
        const bool cr_alone = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
        if (lf_alone || cr_alone) {
            problems << QStringLiteral("a line end other than CR LF at byte %1").arg(i);
            break;
        }
    }
    // Latin-1 maps each byte to one character, so a line's length in characters is also its length
    // in bytes.
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    // The final CR LF leaves one empty piece after the split, which is not a line. Only that one
    // is dropped: "a\r\n\r\n" gives "a" and one empty line. Empty input gives an empty list, so
    // callers must not assume that a first line exists.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads decimal text, or hexadecimal after a 0x prefix in either case. The whole text has to be a
// number: "0x10" gives 16 and "10" gives 10, while an empty text, a bare "0x" or "5 bytes" gives
// nullopt instead of a misleading 0.
std::optional<long long> number(const QString& text) {
    bool ok = false;
    const long long value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                ? text.mid(2).toLongLong(&ok, 16)
                                : text.toLongLong(&ok, 10);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

// GSD ---------------------------------------------------------------------------------

struct DP_Data {
    // Both counts are in bytes; lengths given in words are doubled before they are added.
    int inputs = 0;
    int outputs = 0;
};

// Decodes the configuration identifier bytes of one module as PROFIBUS DP defines them:
// the general format (direction in bits 4-5, length in bits 0-3, words in bit 6) and the
// special format (bits 4-5 zero, length bytes announced by bits 6-7, manufacturer data
// counted in bits 0-3).
std::optional<DP_Data> decode_identifier(const std::vector<int>& bytes, QString& why) {
    // Index i is shared with the lambda below, so each length byte read moves the main loop past
    // it as well. A module may hold several identifiers in a row, and their lengths add up.
    DP_Data data;
    std::size_t i = 0;
    // Bits 0-5 hold the length minus one and bit 6 selects words: 0x01 is 2 bytes, 0x41 is 2 words
    // and so 4 bytes. Returns nullopt when the identifier ends before the announced length byte.
    const auto length_byte = [&]() -> std::optional<int> {
        if (i >= bytes.size())
            return std::nullopt;
        const int b = bytes[i++];
        return ((b & 0x3F) + 1) * ((b & 0x40) ? 2 : 1);
    };
    while (i < bytes.size()) {
        const int b = bytes[i++];
        // Either direction bit selects the general format. 0x11 adds 2 input bytes and 0x21 adds 2
        // output bytes. 0x70 has both direction bits and the word bit set, so it adds 2 bytes to
        // each side.
        if (b & 0x30) {
            const int length = ((b & 0x0F) + 1) * ((b & 0x40) ? 2 : 1);
            if (b & 0x10)
                data.inputs += length;
            if (b & 0x20)
                data.outputs += length;
            continue;
        }
        // In the special format the header is followed by the length bytes and then by the
        // manufacturer data. Example: 0x42 0x01 and two more bytes has io 1 and maker_bytes 2, so
        // it adds 2 input bytes and skips the last two.
        const int maker_bytes = b & 0x0F;
        const int io = b >> 6;
        if (maker_bytes == 15) {
            why = QStringLiteral("special format with 15 maker bytes");
            return std::nullopt;
        }
        // The output length must be read before the input length. With io 3 both bytes are present
        // in that order, and swapping the two blocks would exchange the totals.
        if (io == 2 || io == 3) {
            const auto length = length_byte();
            if (!length) {
                why = QStringLiteral("output length byte missing");
                return std::nullopt;
            }
            data.outputs += *length;
        }
        if (io == 1 || io == 3) {
            const auto length = length_byte();
            if (!length) {
                why = QStringLiteral("input length byte missing");
                return std::nullopt;
            }
            data.inputs += *length;
        }
        // Manufacturer data is skipped unread. Ending exactly at bytes.size() is a complete
        // identifier; only an index beyond it means that announced bytes are absent.
        i += static_cast<std::size_t>(maker_bytes);
        if (i > bytes.size()) {
            why = QStringLiteral("maker data cut short");
            return std::nullopt;
        }
    }
    return data;
}

} // namespace

// Makes one pass over the lines, adding up the modules and remembering the Max_ keywords, and
// compares the two only afterwards. The keywords can therefore stand before or after the modules
// they describe.
QStringList check_gsd(const QByteArray& bytes) {
    QStringList problems;
    const QStringList lines = crlf_lines(bytes, problems);
    static const QRegularExpression keyword(QStringLiteral("^(\\w+)\\s*=\\s*(.*)$"));
    static const QRegularExpression module(QStringLiteral("^Module=\"[^\"]*\" (\\S+)$"));
    // Identifier bytes must have the 0x prefix and exactly two upper-case digits; 0x1a or 0x1 is
    // reported.
    static const QRegularExpression hex_byte(QStringLiteral("^0x([0-9A-F]{2})$"));
    static const QRegularExpression slot(
        QStringLiteral("^Slot\\((\\d+)\\) = \"Slot (\\d+)\" (\\d+) (\\d+)$"));
    QMap<QString, int> keywords;
    DP_Data total;
    int modules = 0;
    int slot_lines = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const QString& line = lines[n];
        // Comment lines that start with ";*" form a box, so each must be 85 characters long and
        // close with an asterisk. Other lines have no length rule here.
        if (line.startsWith(QStringLiteral(";*")) && (line.size() != 85 || !line.endsWith(u'*')))
            problems
                << QStringLiteral("frame line %1 is %2 characters").arg(n + 1).arg(line.size());
        if (const auto m = module.match(line); m.hasMatch()) {
            ++modules;
            std::vector<int> identifier;
            // A malformed byte is reported and left out, and the remaining bytes are still
            // decoded. Decoding can then report a second problem for the same module, because the
            // later bytes have moved up.
            for (const QString& b : m.captured(1).split(u',')) {
                const auto h = hex_byte.match(b);
                if (!h.hasMatch()) {
                    problems << QStringLiteral("module %1: identifier byte %2").arg(modules).arg(b);
                    continue;
                }
                identifier.push_back(h.captured(1).toInt(nullptr, 16));
            }
            QString why;
            // A module that cannot be decoded adds nothing to the totals but still counts as a
            // module, so the length keywords may be reported as well.
            const auto data = decode_identifier(identifier, why);
            if (!data)
                problems << QStringLiteral("module %1: %2").arg(modules).arg(why);
            else {
                total.inputs += data->inputs;
                total.outputs += data->outputs;
            }
            // Modules are numbered from 1 in the order they appear, with the number alone on the
            // next line and EndModule on the one after. The size test comes first so that a text
            // ending early is reported rather than read past its end.
            if (n + 2 >= lines.size() || lines[n + 1] != QString::number(modules) ||
                lines[n + 2] != QStringLiteral("EndModule"))
                problems << QStringLiteral("module %1 is not followed by its number and EndModule")
                                .arg(modules);
            // The number and EndModule lines are not skipped; the loop visits them next, and they
            // match none of the patterns.
            continue;
        }
        if (const auto m = slot.match(line); m.hasMatch()) {
            ++slot_lines;
            // All four numbers in a slot line must equal its running position, so the third one
            // has to read Slot(3) = "Slot 3" 3 3.
            for (int c = 1; c <= 4; ++c) {
                if (m.captured(c).toInt() != slot_lines)
                    problems << QStringLiteral("slot line %1: %2").arg(slot_lines).arg(line);
            }
            continue;
        }
        // If a keyword is repeated, the last value wins. Text that is not an integer is stored as
        // 0, which still counts as present and is then compared like any other value.
        if (const auto m = keyword.match(line); m.hasMatch() && m.captured(1).startsWith("Max_"))
            keywords[m.captured(1)] = m.captured(2).toInt();
    }
    // Keeps an absent keyword apart from a wrong value, since reading the map alone would give 0
    // for both.
    const auto expect = [&](const char* key, int value) {
        if (!keywords.contains(QString::fromLatin1(key)))
            problems << QStringLiteral("%1 is missing").arg(key);
        else if (keywords[QString::fromLatin1(key)] != value)
            problems << QStringLiteral("%1=%2, the modules give %3")
                            .arg(key)
                            .arg(keywords[QString::fromLatin1(key)])
                            .arg(value);
    };
    // With one module 0x11 and one module 0x21 the expected values are 2 input bytes, 2 output
    // bytes, 4 data bytes and 2 modules.
    expect("Max_Input_Len", total.inputs);
    expect("Max_Output_Len", total.outputs);
    expect("Max_Data_Len", total.inputs + total.outputs);
    expect("Max_Module", modules);
    if (slot_lines != modules)
        problems << QStringLiteral("%1 slot_lines for %2 modules").arg(slot_lines).arg(modules);
    // The limit applies to each direction separately; 244 itself is allowed.
    if (total.inputs > 244 || total.outputs > 244)
        problems << QStringLiteral("more than 244 input or output bytes");
    return problems;
}

// GSDML -------------------------------------------------------------------------------

namespace {

// Walks the tree depth first and appends to the caller's containers. References are only recorded
// here and not resolved, because an element may point to one that comes later in the document.
// Identifiers are filed under their element name, so the same ID on two different kinds of element
// does not clash.
void collect(const pugi::xml_node& node, std::multimap<QString, QString>& ids,
             std::vector<std::pair<QString, QString>>& references, QSet<QString>& texts,
             QStringList& problems) {
    for (const pugi::xml_node& child : node.children()) {
        // Passes over text and the XML declaration, which the parser is told to keep as a node of
        // its own.
        if (child.type() != pugi::node_element)
            continue;
        const QString name = QString::fromUtf8(child.name());
        for (const pugi::xml_attribute& a : child.attributes()) {
            const QString attribute = QString::fromUtf8(a.name());
            const QString value = QString::fromUtf8(a.value());
            // TextId has two roles: on a Text element it defines the text, and on any other
            // element it refers to one. The test for the defining case must come first, or
            // definitions would be recorded as references to themselves.
            if (attribute == u"ID")
                ids.emplace(name, value);
            else if (attribute == u"TextId" && name == u"Text") {
                if (texts.contains(value))
                    problems << QStringLiteral("text %1 twice").arg(value);
                texts.insert(value);
            } else if (attribute == u"TextId")
                references.emplace_back(QStringLiteral("Text"), value);
            else if (attribute == u"ModuleItemTarget")
                references.emplace_back(QStringLiteral("ModuleItem"), value);
            else if (attribute == u"ValueItemTarget")
                references.emplace_back(QStringLiteral("ValueItem"), value);
            else if (attribute == u"MenuTarget")
                references.emplace_back(QStringLiteral("MenuItem"), value);
            else if (attribute == u"ParameterTarget")
                references.emplace_back(QStringLiteral("Ref"), value);
        }
        collect(child, ids, references, texts, problems);
    }
}

// Values the GSDML schema restricts: DNS_CompatibleName is a DNS name (labels of letters
// and digits with inner hyphens, 1 to 63 characters each, joined by single dots; a name of
// station has 240 characters at most), and a DataItem's Length is at least 1.
QStringList schema_value_problems(const pugi::xml_document& document) {
    // Each label starts and ends with a letter or digit and has up to 61 characters between, which
    // gives the maximum of 63. "a-b.c1" matches, while "-a", "a-" and "a..b" do not. The pattern
    // does not bound the whole name, so the 240-character limit is tested separately.
    static const QRegularExpression dns_name(
        QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,"
                       "61}[A-Za-z0-9])?)*$"));
    QStringList problems;
    int access_points = 0;
    for (const pugi::xpath_node& item : document.select_nodes("//DeviceAccessPointItem")) {
        ++access_points;
        const pugi::xml_attribute attribute = item.node().attribute("DNS_CompatibleName");
        const QString name = QString::fromUtf8(attribute.value());
        // An absent attribute is a problem just like a malformed name; the message then shows an
        // empty name.
        if (!attribute || !dns_name.match(name).hasMatch() || name.size() > 240)
            problems << QStringLiteral("DNS_CompatibleName \"%1\" is no DNS name").arg(name);
    }
    // Without this, a document with no access point would pass, as the loop above would have
    // nothing to test.
    if (access_points == 0)
        problems << QStringLiteral("no DeviceAccessPointItem");
    for (const pugi::xpath_node& item : document.select_nodes("//DataItem")) {
        const pugi::xml_attribute length = item.node().attribute("Length");
        // A DataItem without a Length is accepted here. The separate test of the input data item
        // in check_gsdml does require one.
        if (length && length.as_llong(0) < 1)
            problems << QStringLiteral("DataItem Length=\"%1\" below 1")
                            .arg(QString::fromUtf8(length.value()));
    }
    return problems;
}

} // namespace

// Works from the raw text to the tree: line ends and declaration first, then parsing, then
// references, duplicates and lengths.
QStringList check_gsdml(const QByteArray& bytes) {
    QStringList problems;
    const QStringList lines = crlf_lines(bytes, problems);
    // The comparison is exact, including case and quotes. The emptiness test has to come first, as
    // lines[0] does not exist for empty input.
    if (lines.isEmpty() ||
        lines[0] != QStringLiteral("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>"))
        problems << QStringLiteral("the first line is not the ISO-8859-1 declaration");
    pugi::xml_document document;
    // Latin-1 is forced to match the declaration required above, instead of letting the parser
    // detect an encoding. The parser hands out UTF-8 strings, which is why names and values are
    // converted with fromUtf8.
    const pugi::xml_parse_result parsed =
        document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                             pugi::parse_default | pugi::parse_declaration, pugi::encoding_latin1);
    if (!parsed) {
        problems << QStringLiteral("not well-formed: %1 at byte %2")
                        .arg(QString::fromUtf8(parsed.description()))
                        .arg(parsed.offset);
        // Stops here because the tree may be incomplete after a parse error, and checks on it
        // would report consequences of that error.
        return problems;
    }
    std::multimap<QString, QString> ids;
    std::vector<std::pair<QString, QString>> references;
    QSet<QString> texts;
    collect(document, ids, references, texts, problems);
    // Texts are looked up in their own set and everything else among the identifiers of the
    // expected element name. A ModuleItemTarget is thus satisfied only by the ID of a ModuleItem,
    // not by the same ID on another element.
    for (const auto& [kind, target] : references) {
        bool found = false;
        if (kind == u"Text")
            found = texts.contains(target);
        for (auto [i, end] = ids.equal_range(kind); i != end && !found; ++i)
            found = i->second == target;
        if (!found)
            problems << QStringLiteral("%1 %2 does not exist").arg(kind, target);
    }
    // The multimap keeps entries with the same element name adjacent, so comparing each entry with
    // the later ones of its kind covers every pair once. An ID used three times gives three
    // problems, one per pair.
    for (auto i = ids.begin(); i != ids.end(); ++i) {
        if (ids.count(i->first) > 1 && std::next(i) != ids.end()) {
            for (auto j = std::next(i); j != ids.end() && j->first == i->first; ++j)
                if (j->second == i->second)
                    problems << QStringLiteral("%1 %2 twice").arg(i->first, i->second);
        }
    }
    // Takes the first match in the tree. Wrapping the name in QByteArray makes == compare the
    // characters and not the pointers.
    const pugi::xml_node config = document.find_node(
        [](const pugi::xml_node& n) { return QByteArray(n.name()) == "IOConfigData"; });
    const pugi::xml_node input =
        document.find_node([](const pugi::xml_node& n) { return QByteArray(n.name()) == "Input"; });
    // Absent nodes give absent attributes and so -1. If the input length is absent it fails the
    // lower bound; if only the maximum is absent, any length exceeds -1. Either way the gap is
    // reported.
    const long long max_input = config.attribute("MaxInputLength").as_llong(-1);
    const long long length = input.child("DataItem").attribute("Length").as_llong(-1);
    if (length < 1 || length > max_input)
        problems << QStringLiteral("input length %1 outside 1..%2").arg(length).arg(max_input);
    problems << schema_value_problems(document);
    return problems;
}

// EDS ---------------------------------------------------------------------------------

namespace {

// One bracketed section with its keys. The name is stored without the brackets, and the map sorts
// the keys, so their order in the text is lost.
struct Section {
    QString name;
    QMap<QString, QString> keys;
};

// Splits the lines into sections in text order. A repeated section is reported but kept as a
// separate entry, and a repeated key is reported with its last value kept. Nothing is trimmed, so
// spaces around the equals sign become part of the key or value.
std::vector<Section> ini_sections(const QStringList& lines, QStringList& problems) {
    std::vector<Section> sections;
    QSet<QString> names;
    for (const QString& line : lines) {
        if (line.isEmpty())
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2);
            if (names.contains(name))
                problems << QStringLiteral("section [%1] twice").arg(name);
            names.insert(name);
            sections.push_back({name, {}});
            continue;
        }
        // The first equals sign separates key and value, and later ones stay in the value. A line
        // with no equals sign, an empty key or no section above it is stray; testing for an empty
        // section list also protects the back() calls below.
        const qsizetype eq = line.indexOf(u'=');
        if (sections.empty() || eq <= 0) {
            problems << QStringLiteral("stray line %1").arg(line);
            continue;
        }
        const QString key = line.left(eq);
        if (sections.back().keys.contains(key))
            problems << QStringLiteral("[%1] %2 twice").arg(sections.back().name, key);
        sections.back().keys[key] = line.mid(eq + 1);
    }
    return sections;
}

// Width of the data types accepted for mapping. The type is compared as text, so it must be
// written exactly like this; any other spelling or type gives 0.
int data_type_bits(const QString& type) {
    if (type == u"0x0005")
        return 8;
    if (type == u"0x0006")
        return 16;
    if (type == u"0x0007")
        return 32;
    return 0;
}

} // namespace

// First collects the objects that the three lists announce, then the sections that exist, and
// compares them in both directions. The sub-indexes gathered on the way are needed for the
// SubNumber and PDO checks that follow.
QStringList check_eds(const QByteArray& bytes) {
    QStringList problems;
    const std::vector<Section> sections = ini_sections(crlf_lines(bytes, problems), problems);
    // The pointers refer to elements of the vector above, which must therefore stay unchanged
    // while the map is in use. For a repeated section name the last one is found here, while loops
    // over the vector visit both.
    QMap<QString, const Section*> by_name;
    for (const Section& s : sections)
        by_name[s.name] = &s;

    static const QRegularExpression object_name(QStringLiteral("^[0-9A-F]{4}$"));
    static const QRegularExpression sub_name(QStringLiteral("^([0-9A-F]{4})sub([0-9A-F]+)$"));
    static const QRegularExpression listed(QStringLiteral("^0x([0-9A-F]{4})$"));
    static const QSet<QString> headers = {
        "FileInfo",         "DeviceInfo",      "Comments",           "DummyUsage",
        "MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};
    static const QSet<QString> access = {"ro", "wo", "rw", "rwr", "rww", "const"};

    QSet<QString> listed_objects;
    for (const char* list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        const Section* s = by_name.value(QString::fromLatin1(list));
        if (!s) {
            problems << QStringLiteral("[%1] missing").arg(list);
            continue;
        }
        const int count = s->keys.value("SupportedObjects").toInt();
        // A list holds SupportedObjects itself plus one key per object, so SupportedObjects=3
        // requires 4 keys. The loop below then demands that the keys are numbered 1 to 3.
        if (s->keys.size() != count + 1)
            problems << QStringLiteral("[%1] lists %2 objects, SupportedObjects=%3")
                            .arg(list)
                            .arg(s->keys.size() - 1)
                            .arg(count);
        for (int k = 1; k <= count; ++k) {
            const auto m = listed.match(s->keys.value(QString::number(k)));
            if (!m.hasMatch()) {
                problems << QStringLiteral("[%1] entry %2 is no object").arg(list).arg(k);
                continue;
            }
            // The set spans all three lists, so an object named in two of them is reported as
            // well.
            if (listed_objects.contains(m.captured(1)))
                problems << QStringLiteral("object %1 listed twice").arg(m.captured(1));
            listed_objects.insert(m.captured(1));
        }
    }
    // Sub-indexes of each object section.
    QMap<QString, QList<int>> subs;
    for (const Section& s : sections) {
        if (headers.contains(s.name))
            continue;
        if (object_name.match(s.name).hasMatch()) {
            if (!listed_objects.contains(s.name))
                problems << QStringLiteral("[%1] is not listed").arg(s.name);
            // The bare lookup inserts an empty list, so that an object without sub-sections is
            // still visited by the SubNumber check.
            subs[s.name];
        } else if (const auto m = sub_name.match(s.name); m.hasMatch()) {
            if (!by_name.contains(m.captured(1)))
                problems << QStringLiteral("[%1] has no object section").arg(s.name);
            // Sub-indexes in section names are hexadecimal: 1018subA is recorded as 10 under 1018.
            subs[m.captured(1)] << m.captured(2).toInt(nullptr, 16);
        } else {
            problems << QStringLiteral("unknown section [%1]").arg(s.name);
            continue;
        }
        // A section with SubNumber is a container for sub-sections and has no value of its own, so
        // type, access and mapping keys are required only of the others.
        const bool structure = s.keys.contains("SubNumber");
        static const QStringList structure_keys = {"ParameterName", "ObjectType"};
        static const QStringList variable_keys = {"ParameterName", "ObjectType", "DataType",
                                                  "AccessType", "PDOMapping"};
        for (const QString& key : structure ? structure_keys : variable_keys)
            if (!s.keys.contains(key))
                problems << QStringLiteral("[%1] has no %2").arg(s.name, key);
        if (!structure && !access.contains(s.keys.value("AccessType")))
            problems
                << QStringLiteral("[%1] AccessType=%2").arg(s.name, s.keys.value("AccessType"));
    }
    // The reverse of the check above: there a section had to be listed, here a listed object has
    // to have a section.
    for (const QString& object : listed_objects)
        if (!by_name.contains(object))
            problems << QStringLiteral("object %1 has no section").arg(object);
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        const Section* object = by_name.value(it.key());
        // Sub-sections without an object section have already been reported in the loop above.
        if (!object)
            continue;
        const QString count = object->keys.value("SubNumber");
        // SubNumber must be present exactly when there are sub-sections, and must equal how many
        // there are, sub0 included.
        if (count.isEmpty() != it.value().isEmpty() ||
            (!count.isEmpty() && count.toInt() != it.value().size()))
            problems << QStringLiteral("[%1] SubNumber=%2 with %3 sub-sections")
                            .arg(it.key(), count)
                            .arg(it.value().size());
        const Section* zero = by_name.value(it.key() + QStringLiteral("sub0"));
        const QString zero_name = zero ? zero->keys.value("ParameterName").toLower() : QString();
        // Only a sub0 with one of these names holds the highest sub-index. That differs from
        // SubNumber: sub0, sub1 and sub5 need SubNumber=3 but a sub0 value of 5. As sub0 exists,
        // the list has at least one element for max_element to find.
        if (zero_name == u"number of entries" || zero_name == u"largest sub-index supported") {
            const auto highest = *std::max_element(it.value().begin(), it.value().end());
            // A default value that is not a number gives nullopt, which is unequal to any index
            // and is therefore reported too.
            if (number(zero->keys.value("DefaultValue")) != highest)
                problems << QStringLiteral("[%1sub0] gives %2, the highest sub-index is %3")
                                .arg(it.key(), zero->keys.value("DefaultValue"))
                                .arg(highest);
        }
    }
    // PDOs: communication and mapping objects in pairs, at most 30 of a kind, mapping
    // entries that point to mappable objects of their length, at most 64 bits.
    for (const auto& [communication, mapping, count_key] :
         {std::tuple{0x1400, 0x1600, "NrOfRXPDO"}, std::tuple{0x1800, 0x1A00, "NrOfTXPDO"}}) {
        int count = 0;
        // Counts consecutive communication objects from the base index and stops at the first gap,
        // so an object behind a gap is not counted. The digits are raised to upper case because
        // section names are, as in 1A00.
        while (by_name.contains(
            QStringLiteral("%1").arg(communication + count, 4, 16, QLatin1Char('0')).toUpper()))
            ++count;
        const Section* device = by_name.value("DeviceInfo");
        if (!device || device->keys.value(count_key).toInt() != count)
            problems << QStringLiteral("%1 does not give the %2 PDOs").arg(count_key).arg(count);
        if (count > 30)
            problems << QStringLiteral("%1 PDOs of a kind").arg(count);
        for (int i = 0; i < count; ++i) {
            // Communication and mapping objects pair up by offset: 1402 belongs to 1602, and 1802
            // to 1A02.
            const QString map =
                QStringLiteral("%1").arg(mapping + i, 4, 16, QLatin1Char('0')).toUpper();
            if (!by_name.contains(map)) {
                problems << QStringLiteral("PDO %1 has no mapping object").arg(map);
                continue;
            }
            int bits = 0;
            for (const int sub : subs.value(map)) {
                // Sub-index 0 does not map an object, so it adds no bits.
                if (sub == 0)
                    continue;
                const QString entry =
                    by_name.value(map + QStringLiteral("sub") + QString::number(sub, 16).toUpper())
                        ->keys.value("DefaultValue");
                if (entry.size() != 10 || !entry.startsWith(QStringLiteral("0x"))) {
                    problems << QStringLiteral("[%1sub%2] entry %3").arg(map).arg(sub).arg(entry);
                    continue;
                }
                // An entry is 0x followed by four digits of index, two of sub-index and two of
                // length in bits. 0x62000108 refers to 6200sub1 with 8 bits. Converting the
                // sub-index to a number and back removes its leading zero, to match the section
                // name.
                const QString target =
                    entry.mid(2, 4) + QStringLiteral("sub") +
                    QString::number(entry.mid(6, 2).toInt(nullptr, 16), 16).toUpper();
                const int length = entry.mid(8, 2).toInt(nullptr, 16);
                // The length counts even if the target turns out to be absent or unsuitable, so
                // the total reflects what the mapping claims.
                bits += length;
                const Section* mapped = by_name.value(target);
                if (!mapped)
                    problems << QStringLiteral("[%1sub%2] maps the missing [%3]")
                                    .arg(map)
                                    .arg(sub)
                                    .arg(target);
                else if (mapped->keys.value("PDOMapping") != u"1" ||
                         data_type_bits(mapped->keys.value("DataType")) != length)
                    problems << QStringLiteral("[%1sub%2] maps [%3], not mappable at %4 bits")
                                    .arg(map)
                                    .arg(sub)
                                    .arg(target)
                                    .arg(length);
            }
            // Four 16-bit entries make exactly 64 and pass; one more 8-bit entry makes 72 and is
            // reported.
            if (bits > 64)
                problems << QStringLiteral("[%1] maps %2 bits").arg(map).arg(bits);
        }
    }
    return problems;
}

} // namespace descfiles_test
