// The network editor's opening of the largest network it takes (1000 nodes, 20000
// variables, 32 MiB with the longest texts that fit) and of a usual large one (250 nodes of
// 27 variables): from the step that shows the window to the first paint, the reading and
// the tree included, offscreen; and the reading's two parts on their own, the XML load and
// the model taken from the document. Each is run five times; medians are printed. Run it
// from the release build.
#include "network_files.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "shell/prepared_state.h"
#include "shell/project_file_limits.h"
#include "support/scripted_window_services.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench_files::Network_Type;

QByteArray usual_network() {
    project::Node_List nodes(250, test_support::longest_node(QStringLiteral("Heat meter")));
    for (project::TNodo& node : nodes)
        node.Var_List.assign(27, test_support::longest_variable(QStringLiteral("Energy")));
    return project::network_bytes(nodes, Network_Type);
}

// Milliseconds of each opening, or an empty list when the network did not open.
std::vector<qint64> open_times(const QByteArray& network, int nodes) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("M_Bus.xml")));
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly) || file.write(network) != network.size())
        return {};
    file.close();
    shell::Program_State state = shell_test::prepared_state(Network_Type, dir.path());
    test_support::Scripted_Window_Services services;
    project::TFNewIDNode dialog(state, services.boxes);
    project::TFMeter_Bus editor(state, services.services, dialog);
    std::vector<qint64> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        editor.Show_Meter_Bus(dir.filePath(QStringLiteral("ParGen.xml")), file.fileName(),
                              dir.path());
        editor.repaint(); // the first paint, with the tree's visible rows
        times.push_back(timer.elapsed());
        if (!services.boxes.shown().empty() || editor.NODE_ORIG->childCount() != nodes)
            return {};
        editor.reject();
    }
    return times;
}

// The reader's part of it, M_Bus.xml read into the model: the XML service's load and
// checks, then the model taken from the document.
struct Reading {
    std::vector<qint64> load;
    std::vector<qint64> model;
};

Reading read_times(const QByteArray& network) {
    Reading times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        platform::Xml_Document doc;
        if (doc.load_text(network, QStringLiteral("M_Bus.xml"), shell::MBus_File_Limits))
            return {};
        times.load.push_back(timer.restart());
        const project::Network_Read read =
            project::read_network_document(doc, QStringLiteral("M_Bus.xml"), Network_Type);
        times.model.push_back(timer.elapsed());
        if (read.error)
            return {};
    }
    return times;
}

qint64 median(std::vector<qint64> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool report(const char* name, const QByteArray& network, int nodes) {
    const Reading reading = read_times(network);
    const std::vector<qint64> times = open_times(network, nodes);
    if (times.empty() || reading.load.empty()) {
        std::printf("%-28s did not open\n", name);
        return false;
    }
    std::printf("%-28s %9lld bytes  open %4lld ms (best %4lld)  XML load %4lld ms  model "
                "%4lld ms  (medians of 5)\n",
                name, static_cast<long long>(network.size()), static_cast<long long>(median(times)),
                static_cast<long long>(*std::min_element(times.begin(), times.end())),
                static_cast<long long>(median(reading.load)),
                static_cast<long long>(median(reading.model)));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool usual = report("250 nodes x 27 variables", usual_network(), 250);
    const bool largest =
        report("largest network, 1000 x 20",
               bench_files::network_at(shell::MBus_File_Limits.bytes, u'e', false), 1000);
    return usual && largest ? 0 : 1;
}
