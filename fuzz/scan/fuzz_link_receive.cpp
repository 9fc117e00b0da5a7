#include "fuzz_environment.h"
#include "scan/converter_link.h"
#include "scan/record_decoder.h"
#include "scan/wired_scan.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// A datagram as the UDP listener hands it to the converter link, in every state of the
// link: the wired scan, the wireless scan before the module is known, before it listens
// and listening, with either radio module. The engine's side then takes the answers as
// the waiting states do, and decodes one when it passes as an RSP_UD. Inputs are at most
// one answer buffer long.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using scan::TMBusType;
    using scan::TRadioModule;
    scan::Scanned_Meters meters;
    scan::Converter_Link link(meters, fuzz_environment(), [] { return 0u; });
    const std::span datagram(data, size);
    for (TMBusType type : {TMBusType::mtWired, TMBusType::mtWireless}) {
        for (bool listening : {false, true}) {
            for (TRadioModule module : {TRadioModule::rmTelit, TRadioModule::rmRadioCrafts}) {
                link.begin_scan(type);
                link.Wireless_Receive_Message = listening;
                link.UDPRead(datagram); // held when it may be a telegram
                link.set_radio_module(module);
                link.UDPRead(datagram);
                for (std::string_view text : scan::Command_Texts)
                    link.take_answer(scan::answer_text(text));
                link.take_answer(scan::answer_text(scan::No_Slave_Answer));
                const scan::Taken_Answer frame = link.take_answer(scan::is_valid_rsp_ud);
                if (frame.kind == scan::Taken_Answer::Kind::Expected) {
                    bool last = true;
                    scan::Decode_Wired_Frame(meters, -1, frame.bytes, last, fuzz_environment());
                }
                link.Send_Command(scan::Wired_Port); // drops what is left; goes nowhere
            }
        }
    }
    return 0;
}
