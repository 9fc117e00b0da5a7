// Compile time against project size: nodes x variables of 1x1, 32x10, 250x10 and 250x28,
// each converter type, reading the two project files and building every image, and the
// DeviceNet image as large as its buffer. Times grow with the number of variables; the
// complexity line says how. BM_Read_Network reads the same M_Bus.xml as the network editor
// does: the compile reads it once, that way, and should take little more.
#include "compiler/bank_files.h"
#include "compiler/compile.h"
#include "project/network_file.h"
#include "support/project_generator.h"
#include "support/project_xml.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <random>

namespace {

using namespace compiler_test;

void finish(benchmark::State& state) {
    const std::int64_t variables = state.range(0) * state.range(1);
    state.SetComplexityN(variables);
    state.SetItemsProcessed(state.iterations() * variables);
    state.SetLabel("variables");
}

void run_compile(benchmark::State& state, int type) {
    const int nodes = int(state.range(0));
    const int variables = int(state.range(1));
    std::mt19937 rng(7);
    const Gen_Project project = sized_project(type, nodes, variables, rng);
    Project_Folder folder;
    if (!write_project(folder, project)) {
        state.SkipWithError("the project files cannot be written");
        return;
    }
    for (auto _ : state) {
        const compiler::Compile_Result result = compiler::compile(type, folder.path());
        if (result.error) {
            state.SkipWithError(result.error->english_text().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.images->bank2);
    }
    finish(state);
}

// The network editor's reading of the same M_Bus.xml, which the compile's time includes.
void run_read(benchmark::State& state, int type) {
    std::mt19937 rng(7);
    const Gen_Project project = sized_project(type, int(state.range(0)), int(state.range(1)), rng);
    Project_Folder folder;
    if (!write_project(folder, project)) {
        state.SkipWithError("the project files cannot be written");
        return;
    }
    const QString path = folder.path() + QStringLiteral("/M_Bus.xml");
    for (auto _ : state) {
        const project::Network_Read read = project::read_network(path, type);
        if (read.error) {
            state.SkipWithError(read.error->english_text().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(read.nodes.data());
    }
    finish(state);
}

void BM_Read_Network_DeviceNet(benchmark::State& state) {
    run_read(state, 1);
}
void BM_Read_Network_wMBus_PROFINET(benchmark::State& state) {
    run_read(state, 5);
}

void BM_Compile_DeviceNet(benchmark::State& state) {
    run_compile(state, 1);
}
void BM_Compile_EtherNetIP(benchmark::State& state) {
    run_compile(state, 2);
}
void BM_Compile_PROFIBUS(benchmark::State& state) {
    run_compile(state, 3);
}
void BM_Compile_wMBus_EtherNetIP(benchmark::State& state) {
    run_compile(state, 4);
}
void BM_Compile_wMBus_PROFINET(benchmark::State& state) {
    run_compile(state, 5);
}

// The DeviceNet image at its buffer's size: 8 header bytes, 21 node records of 23 bytes,
// 7673 variable records of 26 bytes and the 11-byte trailer make 200000 bytes.
void BM_Compile_DeviceNet_Full_Image(benchmark::State& state) {
    std::vector<Test_Node> nodes;
    for (int n = 0; n < 21; ++n)
        nodes.push_back(node({{"ID_Primary", QString::number(n + 1)}},
                             std::vector<Attributes>(n == 0 ? 373 : 365, variable())));
    Project_Folder folder;
    if (!folder.write_pargen(pargen_xml(Required_Items)) || !folder.write_mbus(mbus_xml(nodes))) {
        state.SkipWithError("the project files cannot be written");
        return;
    }
    for (auto _ : state) {
        const compiler::Compile_Result result = compiler::compile(1, folder.path());
        if (result.error || result.images->bank->size() != 200000) {
            state.SkipWithError("the image is not 200000 bytes");
            return;
        }
        benchmark::DoNotOptimize(result.images->bank);
    }
}

// The update step's whole compile: the images and the three bank files written.
void BM_Compile_Bin_EtherNetIP(benchmark::State& state) {
    std::mt19937 rng(7);
    const Gen_Project project = sized_project(2, 250, 28, rng);
    Project_Folder folder;
    if (!write_project(folder, project)) {
        state.SkipWithError("the project files cannot be written");
        return;
    }
    for (auto _ : state) {
        if (const auto error = compiler::Compile_Bin(2, folder.path(), false)) {
            state.SkipWithError(error->english_text().toStdString().c_str());
            return;
        }
    }
}

void sizes(benchmark::internal::Benchmark* b) {
    b->Args({1, 1})->Args({32, 10})->Args({250, 10})->Args({250, 28});
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

// The PROFIBUS model's own image of 250 x 28 variables (28-byte records) is larger than
// an image buffer, so that project is refused; 250 x 27 is its largest here.
void profibus_sizes(benchmark::internal::Benchmark* b) {
    b->Args({1, 1})->Args({32, 10})->Args({250, 10})->Args({250, 27});
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

} // namespace

BENCHMARK(BM_Read_Network_DeviceNet)->Apply(sizes);
BENCHMARK(BM_Read_Network_wMBus_PROFINET)->Apply(sizes);
BENCHMARK(BM_Compile_DeviceNet)->Apply(sizes);
BENCHMARK(BM_Compile_EtherNetIP)->Apply(sizes);
BENCHMARK(BM_Compile_PROFIBUS)->Apply(profibus_sizes);
BENCHMARK(BM_Compile_wMBus_EtherNetIP)->Apply(sizes);
BENCHMARK(BM_Compile_wMBus_PROFINET)->Apply(sizes);
BENCHMARK(BM_Compile_Bin_EtherNetIP)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Compile_DeviceNet_Full_Image)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Qt's file classes want an application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
