// The network editor's opening of the largest network it takes (1000 nodes, 20000
// variables, 32 MiB with the longest texts that fit, about 800 characters each) and of a
// usual large one (250 nodes of 27 variables): from the step that shows the window to the
// first paint, the reading and the tree included, offscreen. Every measurement runs in a
// fresh process, as a user meets it: the first opening after the program started, the
// second, and the later ones (median of five); beside them the reader's own time on the
// same file, the first reading in a fresh process and later ones (XML load and model
// apart). Times are the process's CPU time (wall time in brackets), medians over five
// processes. Run it from the release build:
//
//   build/release/bin/bench_network_window                      the whole table
//   build/release/bin/bench_network_window --open <file> <nodes> [runs]  openings here
//   build/release/bin/bench_network_window --read <file> [runs]          readings here
//   build/release/bin/bench_network_window --make <folder>        only writes the two files
#include "network_files.h"
#include "platform/large_blocks.h"
#include "project/network_window.h"
#include "project/new_node_id_dialog.h"
#include "shell/prepared_state.h"
#include "shell/project_file_limits.h"
#include "support/scripted_window_services.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using bench_files::Network_Type;

constexpr int processes = 5;  // fresh processes per measurement
constexpr int later_runs = 5; // openings or readings after the first two, per process

QByteArray usual_network() {
    project::Node_List nodes(250, test_support::longest_node(QStringLiteral("Heat meter")));
    for (project::TNodo& node : nodes)
        node.Var_List.assign(27, test_support::longest_variable(QStringLiteral("Energy")));
    return project::network_bytes(nodes, Network_Type);
}

// CPU time of the process (every thread, page faults included) and wall time, in ms.
struct Cost {
    double cpu = 0;
    double wall = 0;
};

double process_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class Stopwatch {
public:
    Stopwatch() : cpu_(process_cpu_ms()) { wall_.start(); }
    Cost elapsed() const {
        return {process_cpu_ms() - cpu_, static_cast<double>(wall_.nsecsElapsed()) / 1e6};
    }

private:
    double cpu_;
    QElapsedTimer wall_;
};

void print(const Cost& cost) {
    std::printf(" %.1f %.1f", cost.cpu, cost.wall);
}

// A fresh program has its main window on the screen before the editor is opened: fonts
// and the style are loaded by then.
void show_main_window_stand_in(QTreeWidget& window) {
    window.addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Project")}));
    window.show();
    window.repaint();
}

// Child: the window made as the program makes it at start, then opened `runs` times;
// prints the cost of each opening, or nothing when the network did not open.
int open_in_this_process(const QString& path, int nodes, int runs) {
    QTreeWidget main_window;
    show_main_window_stand_in(main_window);
    const QString folder = QFileInfo(path).path();
    shell::Program_State state = shell_test::prepared_state(Network_Type, folder);
    test_support::Scripted_Window_Services services;
    project::TFNewIDNode dialog(state, services.boxes);
    project::TFMeter_Bus editor(state, services.services, dialog);
    for (int i = 0; i < runs; ++i) {
        const Stopwatch watch;
        editor.Show_Meter_Bus(QDir(folder).filePath(QStringLiteral("ParGen.xml")), path, folder);
        editor.repaint(); // the first paint, with the tree's visible rows
        const Cost cost = watch.elapsed();
        if (!services.boxes.shown().empty() || editor.NODE_ORIG->childCount() != nodes)
            return 1;
        print(cost);
        editor.reject();
    }
    std::printf("\n");
    return 0;
}

// Child: M_Bus.xml read into the model as the editor reads it, `runs` times; each reading
// prints its XML load and its model.
int read_in_this_process(const QString& path, int runs) {
    for (int i = 0; i < runs; ++i) {
        const Stopwatch load_watch;
        platform::Xml_Document doc;
        if (doc.load_file(path, shell::MBus_File_Limits))
            return 1;
        const Cost load = load_watch.elapsed();
        const Stopwatch model_watch;
        const project::Network_Read read =
            project::read_network_document(doc, QStringLiteral("M_Bus.xml"), Network_Type);
        const Cost model = model_watch.elapsed();
        if (read.error)
            return 1;
        print(load);
        print(model);
    }
    std::printf("\n");
    return 0;
}

// The costs that each of `processes` fresh children printed, one list per child.
std::vector<std::vector<double>> run_children(const QString& program, const QStringList& args) {
    std::vector<std::vector<double>> out;
    for (int p = 0; p < processes; ++p) {
        QProcess child;
        child.start(program, args);
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0)
            return {};
        std::vector<double> values;
        for (const QByteArray& field : child.readAllStandardOutput().simplified().split(' '))
            values.push_back(field.toDouble());
        out.push_back(std::move(values));
    }
    return out;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median over the children of `pick(child's values)`.
template <class Pick> Cost median_of(const std::vector<std::vector<double>>& children, Pick pick) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (const std::vector<double>& values : children) {
        const Cost cost = pick(values);
        cpu.push_back(cost.cpu);
        wall.push_back(cost.wall);
    }
    return {median(cpu), median(wall)};
}

// Run `run` of a child's list, whose runs are `width` costs of two values each; `part` of
// them, or all added up with part -1.
Cost run_cost(const std::vector<double>& values, int run, int width, int part) {
    Cost cost;
    for (int k = 0; k < width; ++k) {
        if (part >= 0 && k != part)
            continue;
        const auto at = static_cast<std::size_t>((run * width + k) * 2);
        cost.cpu += values.at(at);
        cost.wall += values.at(at + 1);
    }
    return cost;
}

// The median of the later runs of one child.
Cost later_cost(const std::vector<double>& values, int width, int part) {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int run = 2; run < 2 + later_runs; ++run) {
        const Cost cost = run_cost(values, run, width, part);
        cpu.push_back(cost.cpu);
        wall.push_back(cost.wall);
    }
    return {median(cpu), median(wall)};
}

void print_cost(const char* what, const Cost& cost) {
    std::printf("  %-34s %7.0f ms  (%5.0f ms)\n", what, cost.cpu, cost.wall);
}

struct Shape {
    const char* name;
    const char* file;
    int nodes;
    QByteArray (*make)();
};

const Shape shapes[] = {
    {"250 nodes x 27 variables", "M_Bus_usual.xml", 250, usual_network},
    {"largest network, 1000 x 20, long texts alike", "M_Bus_largest.xml", 1000,
     [] { return bench_files::network_at(shell::MBus_File_Limits.bytes, u'e', false); }},
    {"largest network, 1000 x 20, long texts all different", "M_Bus_distinct.xml", 1000,
     [] { return bench_files::network_at(shell::MBus_File_Limits.bytes, u'e', false, true); }},
};

bool write_file(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool report(const QString& program, const QString& path, const Shape& shape) {
    const auto opened =
        run_children(program, {QStringLiteral("--open"), path, QString::number(shape.nodes)});
    const auto read = run_children(program, {QStringLiteral("--read"), path});
    if (opened.empty() || read.empty()) {
        std::printf("%s: did not open\n", shape.name);
        return false;
    }
    std::printf("%s, %lld bytes\n", shape.name, static_cast<long long>(QFileInfo(path).size()));
    const auto opening = [&](int run) {
        return median_of(opened, [&](const auto& v) { return run_cost(v, run, 1, -1); });
    };
    const auto reading = [&](int run, int part) {
        return median_of(read, [&](const auto& v) { return run_cost(v, run, 2, part); });
    };
    const Cost first = opening(0);
    const Cost reader_first = reading(0, -1);
    print_cost("open, first in a fresh process", first);
    print_cost("open, second", opening(1));
    print_cost("open, later", median_of(opened, [](const auto& v) { return later_cost(v, 1, 0); }));
    print_cost("reader, first in a fresh process", reader_first);
    print_cost("  of it XML load", reading(0, 0));
    print_cost("  of it model", reading(0, 1));
    print_cost("reader, later",
               median_of(read, [](const auto& v) { return later_cost(v, 2, -1); }));
    std::printf("  first opening / first reading: %.2f CPU (%.2f wall)\n\n",
                first.cpu / reader_first.cpu, first.wall / reader_first.wall);
    std::fflush(stdout);
    return true;
}

bool make_files(const QString& folder) {
    for (const Shape& shape : shapes)
        if (!write_file(QDir(folder).filePath(QString::fromLatin1(shape.file)), shape.make()))
            return false;
    return true;
}

int run_all(const QString& program) {
    QTemporaryDir dir;
    if (!dir.isValid() || !make_files(dir.path()))
        return 1;
    std::printf("CPU time of the process (wall time), medians of %d fresh processes\n\n",
                processes);
    bool all = true;
    for (const Shape& shape : shapes)
        all = report(program, dir.filePath(QString::fromLatin1(shape.file)), shape) && all;
    return all ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    platform::keep_large_blocks_in_heap(shell::Heap_Block_Bytes); // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A profiler may ask for fewer runs than the table takes.
    if ((argc == 4 || argc == 5) && QByteArray(argv[1]) == "--open")
        return open_in_this_process(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                                    argc == 5 ? std::atoi(argv[4]) : 2 + later_runs);
    if ((argc == 3 || argc == 4) && QByteArray(argv[1]) == "--read")
        return read_in_this_process(QString::fromLocal8Bit(argv[2]),
                                    argc == 4 ? std::atoi(argv[3]) : 2 + later_runs);
    if (argc == 3 && QByteArray(argv[1]) == "--make")
        return make_files(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    return run_all(QCoreApplication::applicationFilePath());
}
