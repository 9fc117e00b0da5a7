// The PROFIBUS model's own table image: the one its serial and USB updaters write.
#include "compiler/compile_state.h"
#include "compiler/image_bytes.h"
#include "compiler/pargen_settings.h"
#include "compiler/table_image.h"

namespace compiler {

using E = project::ParGen_Element;

void Build_PROFIBUS_Tables(Compile_State& s) {
    QByteArray& a = s.Image_A;
    a.clear();
    constexpr std::uint32_t node_table = 8;
    put32(a, node_table);
    put32(a, 0); // the trailer's offset, once known

    const ParGen_Values pargen(s.pargen, s.Converter_Type);
    const auto enable_tx = static_cast<std::uint8_t>(pargen.number_or(E::Enable_TX, 0));
    const auto working_mode = static_cast<std::uint8_t>(pargen.number_or(E::Working_mode, 0));
    Network net =
        Read_Network(s.network, s.mbus, {.rules = Network_Rules::PROFIBUS, .var_record = 28});

    // With transmission towards the M-Bus enabled, the first two bytes are the
    // converter's own.
    const bool single_slave = working_mode == 1;
    const std::uint32_t start = (enable_tx != 0 ? 2u : 0u) + (single_slave ? 4u : 0u);
    const std::uint32_t trailer = Append_Tables(
        a, net.nodes,
        {.start = start, .restart_each_node = single_slave, .value_size = PROFIBUS_Image_Size},
        {.node_record = 23, .var_record = 28}, s.mbus);
    patch32(a, 4, trailer);

    if (pargen.exists()) {
        put8(a, pargen.required(E::PROFI_ID));
        put8(a, pargen.required(E::PROFI_NB_IN));
        put8(a, pargen.required(E::PROFI_GSD));
        put8(a, pargen.required(E::Meter_Baud));
        put8(a, Read_Meter_Par(pargen));
        put16(a, pargen.required(E::Meter_Req_Delay));
        put8(a, static_cast<std::uint32_t>(net.nodes.size()));
        put8(a, enable_tx);
        put8(a, pargen.number_or(E::PROFI_NB_OUT, 0));
        put8(a, working_mode);
        put8(a, pargen.number_or(E::Meter_NS_Error_Code, 255));
    }
    Check_Image_Size(a.size(), s.mbus);
}

} // namespace compiler
