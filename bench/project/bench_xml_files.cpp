// The cost of reading each XML file of the system at the most that is read of it: for
// every reader, a file at its limit in the shapes that cost most (a project as large as
// its limits allow, padded out to the byte limit; as many tiny nodes as the node limit
// allows; one text as long as the file; the network in UTF-16 with three-byte
// characters). Each case runs in a process of its own, which reports the time and its
// peak resident memory; run it from the release build:
//
//   build/release/bin/bench_xml_files                         the whole table
//   build/release/bin/bench_xml_files <case> <folder>         one case, on its file there
//   build/release/bin/bench_xml_files --make <case> <folder>  only makes the case's file
#include "compiler/compile.h"
#include "network_files.h"
#include "platform/paths.h"
#include "platform/xml_document.h"
#include "project/canopen_files.h"
#include "project/network_file.h"
#include "project/pargen_file.h"
#include "scan/scan_results_file.h"
#include "shell/program_state.h"
#include "shell/project_file_limits.h"
#include "shell/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using bench_files::network_at;
using bench_files::Network_Type;
using bench_files::padded;

// Opening with WriteOnly alone truncates, so a longer file of the same name leaves no tail behind.
// A short write counts as failure, just as a failed open does.
bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// As many one-letter elements as the node limit allows.
QByteArray tiny_nodes(const char* root, const platform::Xml_Limits& limits) {
    QByteArray text = QByteArray("<") + root + ">";
    // Two of the allowed nodes are kept back for what is not a tiny element: the root and the
    // comment that padded() puts after it.
    const qint64 elements = limits.nodes - 2;
    // Four bytes for each <a/> and 64 for the start tag, so the loop appends without growing the
    // buffer again and again.
    text.reserve(elements * 4 + 64);
    for (qint64 i = 0; i < elements; ++i)
        text += "<a/>";
    // The comment's own marks take seven bytes: 100 bytes padded to 200 get 93 letters. With less
    // than seven bytes to spare, padded() returns the text as it is.
    return padded(text + "</" + root + ">", limits.bytes);
}

// Gives exactly `size` bytes without padding, since the value takes whatever the markup leaves.
// For M-Bus_Network, Nodo and Descrizione the head is 34 bytes and the tail 19, so the value is
// size - 53 letters. `size` must be larger than the markup.
QByteArray one_text(const char* root, const char* element, const char* attribute, qint64 size) {
    const QByteArray head = QByteArray("<") + root + "><" + element + " " + attribute + "=\"";
    const QByteArray tail = QByteArray("\"/></") + root + ">";
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

// As many nodes as the reader takes, each with a description as long as an edit box holds.
QByteArray longest_texts(qint64 size) {
    QByteArray text = "<M-Bus_Network>";
    const QByteArray description(platform::field_characters, 'd');
    // Stops at the node count or the byte limit, whichever comes first. The 64 bytes cover the 22
    // of one more node's markup, the 16 of the root's end tag and the 7 of the padding comment, so
    // the result still fits in `size`.
    for (int n = 0; n < project::max_network_nodes && text.size() + description.size() + 64 < size;
         ++n)
        text += "<Nodo Descrizione=\"" + description + "\"/>";
    return padded(text + "</M-Bus_Network>", size);
}

QByteArray pargen_at(qint64 size) {
    QByteArray text = "<Par_Gen><Working_mode>0</Working_mode><PROFI_NB_IN>244</PROFI_NB_IN>";
    // The running number gives each extra element a name of its own, Extra0, Extra1 and so on, so
    // a reader meets a new name with every element, not one name repeated.
    for (int i = 0; text.size() < size - 200; ++i)
        text += "<Extra" + QByteArray::number(i) + ">" + QByteArray(240, 'v') + "</Extra" +
                QByteArray::number(i) + ">";
    return padded(text + "</Par_Gen>", size);
}

QByteArray server_file_at(qint64 size) {
    QByteArray text = "<DeviceNet_Master_to_SDO_CANopen>";
    for (const char* group : {"SDO_Read", "SDO_Write"}) {
        text += QByteArray("<") + group + ">";
        // Two groups of 500 rows share the size, about size / 1000 bytes a row. The 200 taken off
        // the mnemonic cover the 130 bytes of the row's other markup and leave some over for the
        // group and root tags. At 1,000,000 bytes a mnemonic has 800 letters and a row 930 bytes,
        // and padded() fills the remainder.
        for (int row = 0; row < 500; ++row)
            text += "<row Index=\"0x2000\" SubIndex=\"255\" NByte=\"4\" Address_B1=\"5999\" "
                    "Address_B2=\"5999\" Address_B3=\"5999\" Address_B4=\"5999\" Mnemonic=\"" +
                    QByteArray(static_cast<qsizetype>(size / 1000 - 200), 'm') + "\"/>";
        text += QByteArray("</") + group + ">";
    }
    return padded(text + "</DeviceNet_Master_to_SDO_CANopen>", size);
}

// The language element takes every byte the fixed markup leaves, so the file comes out at exactly
// `size`, which must be larger than that markup.
QByteArray settings_at(qint64 size) {
    const QByteArray head = "<Conf_Settings><lastproj><projectname>P</projectname></lastproj>"
                            "<lastlang><language>";
    const QByteArray tail = "</language></lastlang></Conf_Settings>";
    return head + QByteArray(size - head.size() - tail.size(), 'l') + tail;
}

// A network of the size a large installation has: 250 nodes of 27 variables, about 1.5 MB.
QByteArray common_network() {
    project::Node_List nodes;
    for (int n = 0; n < 250; ++n) {
        project::TNodo node = test_support::longest_node(QStringLiteral("Meter %1").arg(n));
        project::TVariabile variable = test_support::longest_variable(QStringLiteral("Energy"));
        variable.VIF_ASCII.clear();
        variable.Type_Of_Data = 0;
        // Replaces whatever variables the node came with by 27 copies of one, which makes 6,750 in
        // the whole network. Only the nodes' names, Meter 0 to Meter 249, differ.
        node.Var_List.assign(27, variable);
        nodes.push_back(std::move(node));
    }
    return project::network_bytes(nodes, Network_Type);
}

struct Case {
    const char* name;
    const char* file; // in the case's folder
    // Called by the parent process or under --make, so building the bytes counts neither in the
    // time nor in the peak memory of the child that reads them.
    std::function<QByteArray()> make;
    std::function<QString(const QString& folder)> read; // the outcome
    int runs = 1; // the best of these many readings is reported: the file is warm after one
};

// An empty optional means success. The message is cut to 60 characters to keep the table's last
// column short; it may contain spaces, because run_all joins the words again.
QString outcome(const std::optional<platform::File_Error>& error) {
    return error ? QStringLiteral("refused: ") + error->message.english().left(60)
                 : QStringLiteral("read");
}

QString network_read(const QString& folder) {
    return outcome(project::read_network(folder + "/M_Bus.xml", Network_Type).error);
}

QString compile_read(const QString& folder) {
    // Times the whole compile call on the folder, not the reading of the network alone.
    return outcome(compiler::compile(Network_Type, folder).error);
}

QString scan_append(const QString& folder) {
    scan::TSlave_MBus meter;
    // One meter with a single default variable, so what is added stays small beside a network
    // already at the byte limit.
    meter.descManufacture = QStringLiteral("ABC");
    meter.List_Var.resize(1);
    scan::TSaveConfXML in;
    in.Append = 1;
    in.File_Name = folder + "/M_Bus.xml";
    return outcome(scan::Save_XML_Conf_Wired({meter}, in, false).error);
}

// The XML document service alone, without a reader's model.
QString document_load(const QString& folder) {
    // A new document on each call, so no run reuses the nodes of the one before. It is destroyed
    // before the call returns, so freeing it is part of the measured time.
    platform::Xml_Document doc;
    return outcome(doc.load_file(folder + "/M_Bus.xml", shell::MBus_File_Limits));
}

const platform::Xml_Limits& mbus = shell::MBus_File_Limits;

// A case's position in this list is its number on the command line and in the call from run_all to
// its child. Inserting a case shifts the numbers of those after it.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"settings, one long text", "Kombra.xml",
         [] { return settings_at(shell::Settings_File_Limits.bytes); },
         [](const QString& folder) {
             shell::Program_State state(3);
             // The settings reader gets no path argument; the state's folder leads it to the
             // case's file.
             state.Path_Exe = folder;
             return outcome(shell::Read_Settings(state));
         }},
        {"ParGen.xml, many elements", "ParGen.xml",
         [] { return pargen_at(shell::ParGen_File_Limits.bytes); },
         [](const QString& folder) {
             return outcome(project::read_pargen(folder + "/ParGen.xml", 3).error);
         }},
        {"ParGen.xml, tiny nodes", "ParGen.xml",
         [] { return tiny_nodes("Par_Gen", shell::ParGen_File_Limits); },
         [](const QString& folder) {
             return outcome(project::read_pargen(folder + "/ParGen.xml", 3).error);
         }},
        {"SDO server, 1000 rows", "SDO_Server_CANopen.xml",
         [] { return server_file_at(shell::Access_File_Limits.bytes); },
         [](const QString& folder) {
             project::Access_Tables tables;
             return outcome(project::read_access_file(project::Access_File::SDO_Server,
                                                      folder + "/SDO_Server_CANopen.xml", tables));
         }},
        {"SDO server, tiny nodes", "SDO_Server_CANopen.xml",
         [] { return tiny_nodes("DeviceNet_Master_to_SDO_CANopen", shell::Access_File_Limits); },
         [](const QString& folder) {
             project::Access_Tables tables;
             return outcome(project::read_access_file(project::Access_File::SDO_Server,
                                                      folder + "/SDO_Server_CANopen.xml", tables));
         }},
        {"M_Bus.xml, 250 x 27 network, XML document", "M_Bus.xml", common_network, document_load,
         20},
        {"M_Bus.xml, 250 x 27 network, editor", "M_Bus.xml", common_network, network_read, 20},
        {"M_Bus.xml, largest network, XML document", "M_Bus.xml",
         [] { return network_at(mbus.bytes, u'e', false); }, document_load, 5},
        {"M_Bus.xml, largest network, editor", "M_Bus.xml",
         [] { return network_at(mbus.bytes, u'e', false); }, network_read},
        {"M_Bus.xml, largest network, compile", "M_Bus.xml",
         [] { return network_at(mbus.bytes, u'e', false); }, compile_read},
        {"M_Bus.xml, largest network, scan append", "M_Bus.xml",
         [] { return network_at(mbus.bytes, u'e', false); }, scan_append},
        {"M_Bus.xml, UTF-16 CJK network, editor", "M_Bus.xml",
         [] { return network_at(mbus.bytes, QChar(0x6C34), true); }, network_read},
        {"M_Bus.xml, tiny nodes, editor", "M_Bus.xml",
         [] { return tiny_nodes("M-Bus_Network", mbus); }, network_read},
        {"M_Bus.xml, longest texts, editor", "M_Bus.xml", [] { return longest_texts(mbus.bytes); },
         network_read},
        {"M_Bus.xml, one long text, editor", "M_Bus.xml",
         [] { return one_text("M-Bus_Network", "Nodo", "Descrizione", mbus.bytes); }, network_read},
        {"M_Bus.xml, one byte over, editor", "M_Bus.xml",
         [] { return one_text("M-Bus_Network", "Nodo", "Descrizione", mbus.bytes + 1); },
         network_read},
    };
    return all;
}

// The high-water mark of this process's own memory since it started its program (the
// rusage figure would count the parent's pages shared at the fork).
long peak_kib() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The line looks like "VmHWM:   51200 kB": dropping the six characters of the label, trimming
    // and taking the first word leaves 51200. The result is -1 where the file or the line is
    // absent.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Prints one line of milliseconds, KiB and outcome, separated by spaces, which run_all takes
// apart; the two must change together. A refused file is a result like any other, so the exit code
// is still 0.
int run_one(int index, const QString& folder) {
    const Case& c = cases().at(static_cast<std::size_t>(index));
    QString result;
    qint64 best = -1;
    for (int run = 0; run < c.runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        result = c.read(folder);
        const qint64 ns = timer.nsecsElapsed();
        // -1 marks that nothing has been timed yet; without that test the minimum would stay at
        // -1.
        best = best < 0 ? ns : std::min(best, ns);
    }
    // The peak is taken after the last run, so it covers all the runs and the program's own start.
    // 2,500,000 ns prints as 2.50.
    std::printf("%.2f %ld %s\n", static_cast<double>(best) / 1e6, peak_kib(),
                result.toUtf8().constData());
    return 0;
}

int run_all(const QString& program) {
    // U+00E8 takes two bytes in UTF-8, so each free text is 510 bytes long. This gives a size to
    // compare with the byte limits used below.
    const QByteArray legitimate = project::network_bytes(
        test_support::largest_network(QString(255, QChar(0x00E8))), Network_Type);
    std::printf("largest network the editor writes, free texts of 255 two-byte characters: "
                "%lld bytes\n\n",
                static_cast<long long>(legitimate.size()));
    std::printf("%-42s %10s %8s %9s  %s\n", "case", "bytes", "ms", "peak MB", "outcome");
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case& c = cases()[i];
        // Made anew for each case and removed at the end of the iteration, once the child has
        // finished with the file.
        QTemporaryDir dir;
        const QByteArray bytes = c.make();
        if (!dir.isValid() || !write(dir.filePath(c.file), bytes))
            return 1;
        QProcess child;
        child.start(program, {QString::number(i), dir.path()});
        // -1 waits without a time limit; the default of 30 seconds could cut off a slow case. A
        // child that cannot be started ends the table here too.
        if (!child.waitForFinished(-1) || child.exitCode() != 0)
            return 1;
        // The first two words are time and memory, and everything from the third on is the
        // outcome. 51200 KiB shows as 50.0 in the MB column.
        const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
        if (fields.size() < 3)
            return 1;
        std::printf("%-42s %10lld %8s %9.1f  %s\n", c.name, static_cast<long long>(bytes.size()),
                    fields[0].constData(), fields[1].toDouble() / 1024.0,
                    fields.mid(2).join(' ').constData());
        // Shows each row as soon as it is measured, even when the output goes to a pipe or a file.
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--make") {
        const Case& c = cases().at(static_cast<std::size_t>(std::atoi(argv[2])));
        return write(QDir(QString::fromLocal8Bit(argv[3])).filePath(c.file), c.make()) ? 0 : 1;
    }
    if (argc == 3)
        return run_one(std::atoi(argv[1]), QString::fromLocal8Bit(argv[2]));
    // The children run this same executable, so a case number means the same entry in both
    // processes. Any other count of arguments also ends up here.
    return run_all(QCoreApplication::applicationFilePath());
}
