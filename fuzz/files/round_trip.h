#pragma once

// What the round-trip targets share: the input is a file of one kind, read by the
// program's own reader; what the reader takes, the writer writes, the reader reads back,
// and the writer writes again as the same bytes. The XML document
// itself goes through the same: loaded, saved, loaded and saved again, the same bytes.
// Any difference stops the run.

#include "../scan/fuzz_limits.h"
#include "platform/xml_document.h"
#include "platform/xml_writer.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace fuzz_files {

// Inputs as long as a hand-edited file starts to be; the readers' own limits are far above.
inline constexpr std::size_t Max_File = 8192;

// A converter type from the input's first byte, and the file from the rest.
struct Typed_File {
    int type;
    QByteArray bytes;
};

inline std::optional<Typed_File> typed_file(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return std::nullopt;
    return Typed_File{data[0] % 6 + 1, QByteArray(reinterpret_cast<const char*>(data + 1),
                                                  static_cast<qsizetype>(size - 1))};
}

[[noreturn]] inline void stop(const char* what) {
    std::fprintf(stderr, "round trip broken: %s\n", what);
    std::abort();
}

// A folder of the process's own, for the files of one input at a time: in memory where the
// system has such a folder, as every save is flushed to the disk.
inline const QTemporaryDir& folder() {
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/kombra-fuzz-XXXXXX")
                                       : QDir::tempPath() + QStringLiteral("/kombra-fuzz-XXXXXX"));
    if (!dir.isValid())
        stop("no temporary folder");
    return dir;
}

inline QString path_of(const char* name) {
    return folder().filePath(QString::fromLatin1(name));
}

inline void put_file(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        stop("input not written");
}

inline QByteArray file_bytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        stop("written file not there");
    return f.readAll();
}

// A refusal the writer may give for a model the reader took: the written form, with its
// escapes, beyond the reader's limits. Any other refusal is a fault.
inline bool refused_by_limits(const std::optional<platform::File_Error>& error) {
    return error && error->message.english().contains(QStringLiteral("reader takes"));
}

// The document: what loads, saves as text that loads and saves as the same bytes.
inline void document_round_trip(const QByteArray& bytes, const platform::Xml_Limits& limits) {
    platform::Xml_Document first;
    if (first.load_text(bytes, QStringLiteral("in.xml"), limits))
        return;
    const QByteArray saved = first.to_bytes();
    QByteArray checked;
    if (auto error =
            platform::write_xml_text(first.doc(), limits, QStringLiteral("out.xml"), checked)) {
        if (!refused_by_limits(error))
            stop("a loaded document refused by the writer");
        return;
    }
    if (checked != saved)
        stop("the checked save differs");
    platform::Xml_Document second;
    if (auto error = second.load_text(saved, QStringLiteral("out.xml"), limits)) {
        std::fprintf(stderr, "%s\n", qPrintable(error->english_text()));
        stop("the saved document is refused");
    }
    if (second.to_bytes() != saved)
        stop("the second save differs from the first");
}

// Every attribute value and every element's text (its character data and CDATA sections
// joined, as the readers take it) of the document, in UTF-8 as the XML service holds it.
inline QSet<QByteArray> document_texts(const pugi::xml_document& document) {
    QSet<QByteArray> texts;
    struct Walker final : pugi::xml_tree_walker {
        QSet<QByteArray>& texts;
        explicit Walker(QSet<QByteArray>& t) : texts(t) {}
        bool for_each(pugi::xml_node& node) override {
            if (node.type() != pugi::node_element)
                return true;
            QByteArray text;
            for (const pugi::xml_node& child : node.children())
                if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
                    text += child.value();
            texts.insert(text);
            for (const pugi::xml_attribute& a : node.attributes())
                texts.insert(QByteArray(a.value()));
            return true;
        }
    } walker(texts);
    const_cast<pugi::xml_document&>(document).traverse(walker);
    return texts;
}

// A text the reader took is the file's text whole. The check catches the loss that a text
// conversion can cause unseen by the round trip (the text is lost before the first write):
// a text that is not in the file, but is a text of the file with its leading U+FEFF, one or
// more, cut off.
inline void check_texts_whole(const QSet<QByteArray>& in_file, const QStringList& taken) {
    const QByteArrayView mark("\xEF\xBB\xBF");
    QSet<QByteArray> cut; // the file's texts with one, two ... leading marks cut off
    for (const QByteArray& text : in_file) {
        for (QByteArrayView rest(text); rest.startsWith(mark);) {
            rest = rest.sliced(mark.size());
            cut.insert(rest.toByteArray());
        }
    }
    if (cut.isEmpty())
        return;
    // An empty text is left out: it is also what the readers give for a missing attribute.
    for (const QString& text : taken) {
        const QByteArray utf8 = text.toUtf8();
        if (!utf8.isEmpty() && !in_file.contains(utf8) && cut.contains(utf8))
            stop("a text was read without its leading U+FEFF");
    }
}

// `read(path)` gives the model or nothing; `write(model, path)` the writer's refusal;
// `texts(model, root)` the texts the model holds as the file gave them (not the defaults
// of what the file, its root element `root`, lacks).
template <class Read, class Write, class Texts>
void model_round_trip(const QByteArray& bytes, const char* file_name,
                      const platform::Xml_Limits& limits, Read read, Write write, Texts texts) {
    const QString in = path_of(file_name);
    put_file(in, bytes);
    const auto model = read(in);
    if (!model)
        return;
    platform::Xml_Document document;
    if (document.load_text(bytes, QStringLiteral("in.xml"), limits))
        stop("the reader took a file that the XML service refuses");
    check_texts_whole(document_texts(document.doc()), texts(*model, document.root()));
    const QString out = path_of("written.xml");
    if (auto error = write(*model, out)) {
        if (!refused_by_limits(error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error->english_text()));
            stop("the writer refuses what the reader took");
        }
        return;
    }
    const QByteArray written = file_bytes(out);
    // The model read back may differ from the first where the format keeps less than the
    // reader took (a flag read as any byte is written as "1" or "0"); what it writes may not.
    const auto again = read(out);
    if (!again)
        stop("the reader refuses what the writer wrote");
    if (write(*again, out))
        stop("the second write is refused");
    if (file_bytes(out) != written)
        stop("the second write differs from the first");
}

} // namespace fuzz_files

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    put_default_max_len(argc, argv, fuzz_files::Max_File);
    return 0;
}
