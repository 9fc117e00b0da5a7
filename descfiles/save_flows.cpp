/*
 * Takes each description file from the project folder to disk: build the content, ask for a
 * target, write. Content is built before the save dialog opens, so a project that cannot be
 * described fails before the user picks a place. Every early exit returns nullopt, and the shared
 * helper save() does the overwrite question and the writing.
 */
#include "save_flows.h"

#include "descfiles/desc_text.h"
#include "descfiles/eds_file.h"
#include "descfiles/gsd_file.h"
#include "descfiles/gsdml_file.h"
#include "platform/file_access.h"
#include "platform/file_names.h"

#include <QFileInfo>

namespace descfiles {
namespace {

constexpr int text_overwrite_gsd = 1300;
constexpr int text_no_pargen = 1301;
constexpr int text_overwrite_gsdml = 1511;

bool project_open(const Save_Services& services) {
    if (!services.project_folder.isEmpty())
        return true;
    services.boxes.error(platform::Message(u"No project is open.").text(services.texts));
    return false;
}

// Writes the bytes, first asking with text `question` (0: no question) when a file is
// there already. An error is shown.
std::optional<QString> save(const Save_Services& services, const QString& path,
                            const QByteArray& bytes, int question) {
    // The order matters: with question 0 or no file at the path, the box never appears. Any answer
    // but Yes leaves the existing file untouched. The path is the final one, so the question is
    // about the very file that would be replaced.
    if (question != 0 && QFileInfo::exists(path) &&
        services.boxes.confirm(services.texts.text(question)) != platform::Box_Answer::Yes)
        return std::nullopt;
    // A returned error means failure; an empty result means the bytes were written.
    if (auto error = platform::save_whole_file(path, bytes)) {
        services.boxes.error(
            platform::failure_box(*error, platform::nothing_written).text(services.texts));
        return std::nullopt;
    }
    return path;
}

// Turns a Desc_Text into bytes or an error box, so callers only have to stop on nullopt.
std::optional<QByteArray> shown_or_bytes(const Save_Services& services, const Desc_Text& text) {
    if (text.error) {
        services.boxes.error(text.error->text(services.texts));
        return std::nullopt;
    }
    return text.bytes;
}

} // namespace

std::optional<QString> Build_GSD_File(const Save_Services& services) {
    const GSD_Calc calc = Calc_GSD_Modules(services.project_folder);
    if (!calc.pargen_found) {
        services.boxes.error(services.texts.text(text_no_pargen));
        return std::nullopt;
    }
    // GSD_Text runs only when the calculation gave no error, as the plan is not used otherwise.
    const std::optional<QByteArray> bytes =
        shown_or_bytes(services, calc.error ? Desc_Text{.error = calc.error}
                                            : Desc_Text{.bytes = GSD_Text(calc.plan)});
    if (!bytes)
        return std::nullopt;
    const QString chosen = services.dialogs.save_file(
        {.folder = services.project_folder,
         .filter = QStringLiteral("Generic Station Description (*.gsd)")});
    if (chosen.isEmpty())
        return std::nullopt;
    // GSD_File_Name turns the user's choice into the final path, and that path is what save()
    // checks and returns.
    return save(services, GSD_File_Name(chosen), *bytes, text_overwrite_gsd);
}

std::optional<QString> Save_PROFINET_XML(const Save_Services& services,
                                         const QString& Name_File_XML) {
    if (!project_open(services))
        return std::nullopt;
    // The name arrives as a plain argument, so it is checked here again and does not depend on the
    // dialog having done so.
    if (!platform::is_valid_file_name(Name_File_XML)) {
        services.boxes.error(platform::Message(u"The file name %1 cannot be used.", Name_File_XML)
                                 .text(services.texts));
        return std::nullopt;
    }
    // As the GSD step: without communication parameters the file would describe a module
    // of no bytes, which no GSDML file may carry, and a converter not yet set up.
    const PROFINET_Par_Read read = Read_PROFINET_Par(services.project_folder);
    // Must be tested before pargen_found: an unreadable ParGen.xml also leaves that flag false and
    // would otherwise be reported as missing.
    if (read.error) {
        services.boxes.error(read.error->text(services.texts));
        return std::nullopt;
    }
    if (!read.pargen_found) {
        services.boxes.error(services.texts.text(text_no_pargen));
        return std::nullopt;
    }
    // Both checks above have passed, which meets GSDML_Text's demand for accepted values, such as
    // an input length from 1 to 1439.
    const QByteArray bytes = GSDML_Text(read.par);
    const QString chosen =
        services.dialogs.save_file(GSDML_Save_Request(services.project_folder, Name_File_XML));
    if (chosen.isEmpty())
        return std::nullopt;
    return save(services, GSDML_Target_Path(chosen, Name_File_XML), bytes, text_overwrite_gsdml);
}

std::optional<QString> Build_EDS_File(const Save_Services& services,
                                      const std::function<QDateTime()>& clock) {
    if (!project_open(services))
        return std::nullopt;
    // The clock is read once, before the dialog opens, so time spent choosing a file does not
    // alter the creation time.
    const std::optional<QByteArray> bytes =
        shown_or_bytes(services, EDS_File_Text(services.project_folder, clock()));
    if (!bytes)
        return std::nullopt;
    const QString chosen =
        services.dialogs.save_file({.folder = services.project_folder,
                                    .filter = QStringLiteral("Electronic Data Sheet (*.eds)"),
                                    .default_suffix = QStringLiteral("eds")});
    if (chosen.isEmpty())
        return std::nullopt;
    return save(services, chosen, *bytes, 0);
}

} // namespace descfiles
