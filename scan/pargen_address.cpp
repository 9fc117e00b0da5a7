#include "pargen_address.h"

#include "project/pargen_reader.h"

#include <algorithm>
#include <iterator>

namespace scan {
namespace {

using E = project::ParGen_Element;

struct Address_Items {
    int XML_Code_Dev;
    int converter_type; // whose rules the items follow
    std::array<E, 4> items;
};

// The PROFIBUS model keeps its address in the Ethernet block, as the Ethernet models do.
// Device code 10 is shared by types 1 and 2; only type 2 has a scan.
// clang-format off
constexpr Address_Items address_items[] = {
    {10, 2, {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4}},
    {3,  3, {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4}},
    {16, 4, {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4}},
    {17, 5, {E::PROFINET_IP1, E::PROFINET_IP2, E::PROFINET_IP3, E::PROFINET_IP4}},
    {19, 6, {E::Eth_IP1, E::Eth_IP2, E::Eth_IP3, E::Eth_IP4}},
};
// clang-format on

} // namespace

ParGen_Address Read_ParGen_Address(const QString& File_ParGen, int XML_Code_Dev) {
    ParGen_Address out;
    const auto items = std::find_if(
        std::begin(address_items), std::end(address_items),
        [XML_Code_Dev](const Address_Items& a) { return a.XML_Code_Dev == XML_Code_Dev; });
    if (items == std::end(address_items))
        return out;
    project::ParGen_Source source;
    if ((out.error = source.load(File_ParGen)) || !source.exists())
        return out;
    const project::ParGen_Reader pargen = source.reader(items->converter_type);
    try {
        for (std::size_t i = 0; i < out.octets.size(); ++i)
            out.octets[i] = pargen.number(items->items[i]);
    } catch (const platform::File_Failure& failure) {
        out.octets = {};
        out.error = failure.error();
    }
    return out;
}

} // namespace scan
