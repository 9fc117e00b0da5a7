#include "update_path.h"
#include "platform/file_case.h"
#include "shell/pargen_number.h"
#include "shell/project_file_limits.h"

namespace shell {

Serial_Update_Check Check_Update_Serial_118(const Program_State& state) {
    const platform::Found_File file = platform::find_project_file(state.File_ParGen);
    if (file.error || !file.exists)
        return {false, file.error};
    platform::Xml_Document doc;
    if (auto error = doc.load_file(file.path, ParGen_File_Limits))
        return {false, std::move(error)};
    const pugi::xml_node hardware = platform::child_element(doc.root(), "Hardware_Type");
    try {
        // Any number but 2, also one beyond the list's 32 bits, is a model without Ethernet.
        const std::optional<std::int32_t> model = read_pargen_number(
            doc, file.path, hardware, platform::Message(u"; it must be the number of a model"));
        return {hardware && model != 2, std::nullopt};
    } catch (const platform::File_Failure& failure) {
        return {false, failure.error()};
    }
}

Update_Path Choose_Update_Path(const Program_State& state) {
    switch (state.Converter_Type) {
    case 1:
        return {Boot_Form_Serial, std::nullopt};
    case 3: {
        Serial_Update_Check check = Check_Update_Serial_118(state);
        return {check.serial ? Boot_Form_Serial : Boot_Form_Ethernet, std::move(check.error)};
    }
    default:
        return {Boot_Form_Ethernet, std::nullopt};
    }
}

} // namespace shell
