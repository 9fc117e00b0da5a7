#include "fuzz_environment.h"
#include "scan/converter_link.h"
#include "scan/record_decoder.h"
#include "scan/wired_scan.h"

#include <cstddef>
#include <cstdint>
#include <span>

// A datagram as the UDP listener hands it to the converter link, in every state of the
// link: the wired scan, the wireless scan before it listens, and listening with either
// radio module. The engine's side then reads the answer as the waiting states do, and
// decodes it when it passes as an RSP_UD. Inputs are at most one answer buffer long.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using scan::TMBusType;
    using scan::TRadioModule;
    scan::Scanned_Meters meters;
    scan::Converter_Link link(meters, fuzz_environment(), [] { return 0u; });
    const std::span datagram(data, size);
    for (TMBusType type : {TMBusType::mtWired, TMBusType::mtWireless}) {
        for (bool listening : {false, true}) {
            for (TRadioModule module : {TRadioModule::rmTelit, TRadioModule::rmRadioCrafts}) {
                link.MBusType = type;
                link.Wireless_Receive_Message = listening;
                link.RadioModule = module;
                link.UDPRead(datagram);
                if (link.Answer_Arrived()) {
                    const scan::Bytes answer = link.Answer();
                    for (std::string_view text : scan::Command_Texts)
                        link.Answer_Is(text);
                    link.Answer_Is(scan::No_Slave_Answer);
                    if (scan::is_valid_rsp_ud(answer)) {
                        bool last = true;
                        scan::Decode_Wired_Frame(meters, -1, answer, last, fuzz_environment());
                    }
                }
                link.Send_Command(scan::Wired_Port); // clears the answer; goes nowhere
            }
        }
    }
    return 0;
}
