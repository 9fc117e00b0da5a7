/*
 * Works out which updater program a serial update has to run and with which arguments, and checks
 * typed IP addresses and whether a device answers echo requests. Build_Updater_Call goes from the
 * option words to the program for the converter type, then to the port and the image files, and
 * ends at the first thing that is lacking. Problems come back as values in the results, so callers
 * look at the error before they use the rest.
 */
#include "update_command.h"

#include "project/pargen_reader.h"
#include "shell/lang_table.h"

#include <QDir>
#include <QFileInfo>

namespace compiler {

// The list is empty for an unknown option and otherwise has four words in fixed places: firmware,
// its read-back, configuration, its read-back. Configuration alone with read_back gives NO, NO,
// PW, PR. Build_Updater_Call tests places 0 and 2, so the order must stay.
QStringList Update_Options(int option, bool read_back) {
    const QString no = QStringLiteral("NO");
    const bool firmware = option == Option_Firmware_And_Configuration || option == Option_Firmware;
    const bool project =
        option == Option_Firmware_And_Configuration || option == Option_Configuration;
    if (!firmware && !project)
        return {};
    return {firmware ? QStringLiteral("FW") : no, firmware && read_back ? QStringLiteral("FR") : no,
            project ? QStringLiteral("PW") : no, project && read_back ? QStringLiteral("PR") : no};
}

Hard_Type Select_Hard_Type_118(const QString& File_ParGen) {
    project::ParGen_Source source;
    if (auto error = source.load(File_ParGen))
        return {0, std::move(error)};
    try {
        // A missing number compares unequal to 1 and so selects variant 0, like any other value.
        const std::optional<std::int32_t> value =
            source.reader(3).number(project::ParGen_Element::Hardware_Type);
        return {value == 1 ? 1 : 0, std::nullopt};
    } catch (const platform::File_Failure& failure) {
        // Variant 0 is also returned with an error, so it means something only once the error has
        // been ruled out.
        return {0, failure.error()};
    }
}

namespace {

struct Serial_Program {
    QString program;
    QString firmware;
};

// An empty result has two meanings: with `error` set, ParGen.xml could not be read; with it unset,
// the converter type has no serial updater here. The caller therefore tests `error` first.
std::optional<Serial_Program> serial_program(const Serial_Update_Inputs& inputs,
                                             std::optional<platform::File_Error>& error) {
    switch (inputs.converter_type) {
    case 1:
        return Serial_Program{QStringLiteral("Ser_58138_Update"), QStringLiteral("sim58138.sim")};
    case 3: {
        Hard_Type hard = Select_Hard_Type_118(inputs.File_ParGen);
        if (hard.error) {
            error = std::move(hard.error);
            return std::nullopt;
        }
        if (hard.variant == 1)
            return Serial_Program{QStringLiteral("USB_58118_Update"),
                                  QStringLiteral("sim58118-B2.sim")};
        return Serial_Program{QStringLiteral("Ser_58118_Update"), QStringLiteral("sim58118.sim")};
    }
    default:
        return std::nullopt;
    }
}

} // namespace

Updater_Call_Result Build_Updater_Call(const Serial_Update_Inputs& inputs) {
    const QStringList options = Update_Options(inputs.option, inputs.read_back);
    if (options.isEmpty())
        return {std::nullopt, platform::Message(u"Nothing to write: no update option is chosen.")};
    std::optional<platform::File_Error> error;
    const std::optional<Serial_Program> program = serial_program(inputs, error);
    if (error)
        return {std::nullopt, error->as_message()};
    // Neither a call nor a message is returned for a converter type without a serial updater,
    // which sets this case apart from a failure.
    if (!program)
        return {};
    if (inputs.port.isEmpty())
        return {std::nullopt, platform::Message(u"No COM port is chosen for the update.")};

    const QString firmware = QDir(inputs.Path_Master).filePath(program->firmware);
    // The closing slash is needed because the file name is joined on by plain concatenation in the
    // next step; the updater also receives the folder in this form.
    const QString bin_folder = QDir(inputs.Path_Project).filePath(QStringLiteral("bin")) + '/';
    const QString bank = bin_folder + QStringLiteral("bank.bin");
    // A first update stops here: the images come with the converter, not with this program.
    if (options[0] == QStringLiteral("FW") && !QFileInfo(firmware).isFile())
        return {std::nullopt,
                platform::Message(u"The firmware image %1 does not exist. Firmware images are not "
                                  u"part of this program: they come from the converter's maker "
                                  u"and go into the folder %2 under the name %3. The update "
                                  u"option \"%4\" alone writes the configuration and needs no "
                                  u"firmware image.",
                                  firmware, inputs.Path_Master, program->firmware,
                                  shell::table_text(617))};
    if (options[2] == QStringLiteral("PW") && !QFileInfo(bank).isFile())
        return {std::nullopt,
                platform::Message(u"The configuration image %1 does not exist.", bank)};

    // The updater gets seven arguments by position: port, four option words, firmware path, bin
    // folder. The firmware path is passed even when its option is NO, and in that case the file
    // was not required to exist.
    QStringList arguments{inputs.port};
    arguments += options;
    arguments << firmware << bin_folder;
    return {Updater_Call{program->program, arguments}, std::nullopt};
}

std::optional<QString> Normalise_IP_Address(const std::array<QString, 4>& octets) {
    QStringList parts;
    for (const QString& octet : octets) {
        const QString text = octet.trimmed();
        // Three characters at most keeps toInt far from overflow. The digit test below also turns
        // away signs, such as "+5", that toInt would accept.
        if (text.isEmpty() || text.size() > 3)
            return std::nullopt;
        for (const QChar c : text)
            if (c < u'0' || c > u'9')
                return std::nullopt;
        const int value = text.toInt();
        if (value > 255)
            return std::nullopt;
        // Printing the number again drops leading zeros: 192, 168, 000, 005 becomes 192.168.0.5.
        parts << QString::number(value);
    }
    return parts.join(u'.');
}

// Sends echo requests until two have been answered, not necessarily in a row, or until a socket
// error, a stop request, the time window or the number of tries ends the loop. ping_res holds the
// outcome of the last completed attempt, so one reply followed by a lost request counts as not
// found. After a stop before the first attempt it keeps its initial value.
Echo_Check Send_Ping(platform::Echo_Pinger& pinger, const QString& address, std::stop_token stop) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    Echo_Check check;
    int answered = 0;
    for (int attempt = 0; attempt < Echo_Max_Tries && !stop.stop_requested(); ++attempt) {
        const platform::Ping_Result result =
            pinger.echo(address, address.toLatin1(), quint16(attempt), Echo_Try_Time);
        if (result.outcome == platform::Ping_Outcome::Socket_Error) {
            check.socket_error = result.error;
            break;
        }
        check.ping_res =
            result.outcome == platform::Ping_Outcome::Reply && result.bytes > 0 ? 1 : 2;
        if (check.ping_res == 1 && ++answered == 2)
            break;
        // The window is tested after an attempt, so at least one request goes out unless a stop
        // comes first, and a running attempt is not cut short by it.
        if (clock::now() - start > Echo_Window)
            break;
    }
    // A socket error leaves the ping_res of the attempt before it in place, so a 1 from an earlier
    // reply must not count on its own.
    check.found = check.ping_res == 1 && !check.socket_error;
    return check;
}

} // namespace compiler
