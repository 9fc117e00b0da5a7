// The network editor's work on a large network: reading M_Bus.xml, counting its fieldbus
// bytes and writing it back, for 250 meters with 7 to 80 variables each (28 is a usual
// heat meter's full answer). The time per variable should stay the same as the network
// grows: the reported complexity is O(N) in the number of variables.
#include "platform/xml_document.h"
#include "project/network_file.h"
#include "project/network_model.h"
#include "shell/project_file_limits.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Besides sizing the network, this is the node count the read benchmarks check their result
// against and the factor finish() multiplies by, so the three stay in step when it changes.
constexpr int Nodes = 250;
constexpr int Converter_Type = 5; // every node attribute, wireless nodes among them

// Each field is a fixed value or computed from n or v, with nothing random, so every run and every
// benchmark of one size works on the same network.
project::Node_List network(int variables_per_node) {
    project::Node_List nodes;
    nodes.reserve(Nodes);
    for (int n = 0; n < Nodes; ++n) {
        project::TNodo node;
        node.Enable = true;
        node.Description = QStringLiteral("Heat meter %1, building %2").arg(n).arg(n / 10);
        // With 250 nodes the remainder is n itself, 0 to 249, so no two nodes share a primary
        // address; numbers would repeat from node 251 on.
        node.Node_ID_Primary = n % 251;
        node.Node_ID_Secondary = 10000000 + n;
        node.Node_ID_Type = n % 2;
        node.Node_State = 1;
        node.Ident_Num = 1;
        node.Cut_After = 2;
        // Every fifth node gets 0 and the others 1, which makes 50 and 200 of the 250.
        node.MBus_Type = n % 5 == 0 ? 0 : 1;
        node.wMBus_ManID = QStringLiteral("0x2C2D");
        node.wMBus_Add = QString::number(12345678 + n);
        node.wMBus_Ver = QStringLiteral("27");
        node.wMBus_DevType = QStringLiteral("4");
        node.wMBus_En_Key = 1;
        // The remainder keeps each key entry, stored as decimal text, within 0 to 255: n + k = 256
        // starts again at 0.
        for (int k = 0; k < project::wMBus_Key_Bytes; ++k)
            node.wMBus_Key[static_cast<std::size_t>(k)] = QString::number((n + k) % 256);
        node.RSSI = 1;
        for (int v = 0; v < variables_per_node; ++v) {
            project::TVariabile variable;
            // Variables 6, 13, 20 and so on are disabled: one of 7 per node, 3 of 27, 11 of 80.
            variable.Enable = v % 7 != 6;
            variable.Description = QStringLiteral("Energy (Wh) (U0S%1T0)").arg(v);
            // The mix depends on the size: 7 variables reach only types 0 to 6, and all 26 values
            // appear from 26 variables on.
            variable.Type_Of_Data = v % 26;
            variable.Function_Field = v % 4;
            variable.Dimension = v % 8;
            // Only variables whose Dimension is 7 get a length, so v = 7 and 15 have 12, and a
            // node of 7 variables has none.
            variable.Length = v % 8 == 7 ? 12 : 0;
            variable.Scale = v % 3 == 0;
            variable.Storage_Number = static_cast<std::uint32_t>(v);
            variable.VIFE = static_cast<std::uint8_t>(v % 152);
            // True exactly where Type_Of_Data is 20, that is for v = 20, 46 and 72; the two
            // remainders must change together.
            variable.TP_Mod_Regs = v % 26 == 20;
            variable.Position = static_cast<std::uint8_t>(v % 100 + 1);
            node.Var_List.push_back(variable);
        }
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// The benchmark argument counts variables per node, so N is worked out here for the whole network:
// argument 7 gives 1750, argument 80 gives 20000. It is called after the timing loop, when the
// iteration count is final.
void finish(benchmark::State& state) {
    const std::int64_t variables = Nodes * state.range(0);
    state.SetComplexityN(variables);
    state.SetItemsProcessed(state.iterations() * variables);
    state.SetLabel("variables");
}

// A network in memory together with its file on disk. The temporary folder is deleted with the
// object, so the object has to outlive the timing loop that uses its path.
class Network_File {
public:
    explicit Network_File(int variables_per_node) : nodes_(network(variables_per_node)) {
        // An invalid folder ends the test before anything is written; write_network's result
        // counts as true on failure.
        if (!dir_.isValid() || project::write_network(path(), nodes_, Converter_Type))
            failed_ = true;
    }
    QString path() const { return dir_.filePath("M_Bus.xml"); }
    const project::Node_List& nodes() const { return nodes_; }
    bool failed() const { return failed_; }

private:
    QTemporaryDir dir_;
    project::Node_List nodes_;
    bool failed_ = false;
};

void BM_Read(benchmark::State& state) {
    const Network_File file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const project::Network_Read read = project::read_network(file.path(), Converter_Type);
        // The size check also rejects a reading that reports no error but returns too few or too
        // many nodes.
        if (read.error || read.nodes.size() != Nodes) {
            state.SkipWithError("the network did not read");
            break;
        }
        benchmark::DoNotOptimize(read.nodes.data());
    }
    finish(state);
}

// The reader's own part: the nodes and variables taken from a document already loaded,
// without the XML service's load and checks.
void BM_Read_Document(benchmark::State& state) {
    const Network_File file(static_cast<int>(state.range(0)));
    platform::Xml_Document doc;
    // Loading happens once, before the timing loop, so its time stays out of the result.
    if (file.failed() || doc.load_file(file.path(), shell::MBus_File_Limits)) {
        state.SkipWithError("the network did not load");
        return;
    }
    for (auto _ : state) {
        const project::Network_Read read =
            project::read_network_document(doc, file.path(), Converter_Type);
        if (read.error || read.nodes.size() != Nodes) {
            state.SkipWithError("the network did not read");
            break;
        }
        benchmark::DoNotOptimize(read.nodes.data());
    }
    finish(state);
}

// The XML service's part alone: the file read, checked and parsed, without the model.
void BM_Load(benchmark::State& state) {
    const Network_File file(static_cast<int>(state.range(0)));
    if (file.failed()) {
        state.SkipWithError("the network was not written");
        return;
    }
    for (auto _ : state) {
        // Made anew in each pass, so the time includes building and destroying the document.
        platform::Xml_Document doc;
        if (doc.load_file(file.path(), shell::MBus_File_Limits)) {
            state.SkipWithError("the network did not load");
            break;
        }
        benchmark::DoNotOptimize(doc.root().first_child());
    }
    finish(state);
}

void BM_Count(benchmark::State& state) {
    const project::Node_List nodes = network(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(project::Calcola_Byte_Usati(nodes, Converter_Type));
    finish(state);
}

void BM_Write(benchmark::State& state) {
    const Network_File file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The constructor already wrote this path, so each pass replaces an existing file with the
        // same network.
        if (project::write_network(file.path(), file.nodes(), Converter_Type)) {
            state.SkipWithError("the network was not written");
            break;
        }
    }
    finish(state);
}

// What the editor does from showing to OK.
void BM_Read_Count_Write(benchmark::State& state) {
    const Network_File file(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The first pass reads the constructor's file, each later one what the pass before it
        // wrote.
        const project::Network_Read read = project::read_network(file.path(), Converter_Type);
        benchmark::DoNotOptimize(project::Calcola_Byte_Usati(read.nodes, Converter_Type));
        // The order matters: after a failed reading the write is skipped, so the file is not
        // overwritten with an incomplete network.
        if (read.error || project::write_network(file.path(), read.nodes, Converter_Type)) {
            state.SkipWithError("the network did not read or was not written");
            break;
        }
    }
    finish(state);
}

// Variables per node (27: the usual large network); 80 x 250 is the most the reader takes.
void variables_per_node(benchmark::internal::Benchmark* b) {
    for (const int v : {7, 14, 27, 28, 56, 80})
        b->Arg(v);
    // Fits the times of the six sizes to a straight line in the N that finish() sets.
    b->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);
}

} // namespace

BENCHMARK(BM_Read)->Apply(variables_per_node);
BENCHMARK(BM_Read_Document)->Apply(variables_per_node);
BENCHMARK(BM_Load)->Apply(variables_per_node);
BENCHMARK(BM_Count)->Apply(variables_per_node);
BENCHMARK(BM_Write)->Apply(variables_per_node);
BENCHMARK(BM_Read_Count_Write)->Apply(variables_per_node);
BENCHMARK_MAIN();
