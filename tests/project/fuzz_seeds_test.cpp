// The hand-made seeds of the file round-trip fuzz targets are files of their target's kind,
// so that the fuzzer starts from the paths they were made for (encodings among them). The
// network and ParGen.xml targets take a byte first that picks the converter type (its value
// modulo 6, plus 1), then the file. The file's first line, where its declaration names its
// encoding, is read as the file's: the document loads, or a seed made to be refused is
// refused past that line (a seed without its type byte is refused at its first character).
#include "platform/xml_document.h"
#include "shell/project_file_limits.h"
#include "shell/settings_file.h"
#include "support/files.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

struct Target {
    const char* name;
    bool typed;
    platform::Xml_Limits limits;
};

// clang-format off
const Target targets[] = {
    {"settings_round_trip",   false, shell::Settings_File_Limits},
    {"pargen_round_trip",     true,  shell::ParGen_File_Limits},
    {"network_round_trip",    true,  shell::MBus_File_Limits},
    {"pdo_round_trip",        false, shell::Access_File_Limits},
    {"sdo_client_round_trip", false, shell::Access_File_Limits},
    {"sdo_server_round_trip", false, shell::Access_File_Limits},
};
// clang-format on

TEST(Fuzz_Seeds, EverySeedIsAFileOfItsTargetsKind) {
    for (const Target& target : targets) {
        const QDir seeds(QStringLiteral(KOMBRA_FUZZ_SEEDS "/") + QLatin1String(target.name));
        const QStringList names = seeds.entryList(QDir::Files);
        EXPECT_FALSE(names.isEmpty()) << target.name;
        for (const QString& name : names) {
            const QByteArray seed = test_support::read_file(seeds.filePath(name));
            ASSERT_FALSE(seed.isEmpty()) << target.name << "/" << name.toStdString();
            platform::Xml_Document doc;
            const auto error =
                doc.load_text(target.typed ? seed.sliced(1) : seed, name, target.limits);
            EXPECT_TRUE(!error || error->line > 1) << target.name << "/" << name.toStdString()
                                                   << ": " << error->english_text().toStdString();
        }
    }
}

} // namespace
