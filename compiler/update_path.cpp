/*
 * Decides whether the update dialog opens in its serial or its Ethernet form, from the converter
 * type and, for type 3, the hardware number in ParGen.xml.
 */
#include "update_path.h"

#include "project/pargen_reader.h"

namespace compiler {

Serial_Update_Check Check_Update_Serial_118(const shell::Program_State& state) {
    project::ParGen_Source source;
    if (auto error = source.load(state.File_ParGen))
        return {false, std::move(error)};
    try {
        const std::optional<std::int32_t> model =
            source.reader(3).number(project::ParGen_Element::Hardware_Type);
        // No number and 2 both give false; 1, for example, gives true.
        return {model && *model != 2, std::nullopt};
    } catch (const platform::File_Failure& failure) {
        return {false, failure.error()};
    }
}

Update_Path Choose_Update_Path(const shell::Program_State& state) {
    switch (state.Converter_Type) {
    case 1:
        return {Boot_Form_Serial, std::nullopt};
    case 3: {
        Serial_Update_Check check = Check_Update_Serial_118(state);
        // After an error the form reads Ethernet, so callers have to look at the error first.
        return {check.serial ? Boot_Form_Serial : Boot_Form_Ethernet, std::move(check.error)};
    }
    default:
        return {Boot_Form_Ethernet, std::nullopt};
    }
}

} // namespace compiler
