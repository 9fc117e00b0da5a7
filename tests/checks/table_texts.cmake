cmake_policy(SET CMP0007 NEW)
# Fails when a window of the configurator shows words that bypass the language table. Its
# windows take every text from the table: a window text by its number (0 to 1899), or one
# of the system's own texts (u"..." in a platform::Message, which does not compile unless
# platform/own_texts.h lists it). So a window source may not
#  - turn a message into English itself (english_text(), .english()): the core's messages
#    and file errors are shown through the table (Program_State::text);
#  - hold a plain string literal of words (two words with a blank between), except the
#    texts that stay English in every language, listed below.
# Inputs: WINDOW_SOURCES (absolute paths), SOURCE_DIR.

# The English texts that no language file changes: the tree root and the
# popup menu of the network editor, the file dialogs' filters, the update dialog's form
# caption and hint, the wireless grid's column titles, the scan window's decoded meter data,
# and the PROFIBUS baud-rate item, which Set_Lang replaces by its text.
set(fixed_texts
    "M-Bus Network" "XML File (*.xml)" "comma-separated value (*.csv)"
    "Copy Variable" "Paste Variable" "Copy Node" "Paste Node" "Delete Items"
    "Select the COM port for the Update" "Update COM Ports List"
    "Date Time" "Message Type" "Manufacturer (LLA)" "Address (LLA)" "Version (LLA)"
    "Device Type (LLA)" "Manufacturer (ALA)" "Address (ALA)" "Version (ALA)"
    "Device Type (ALA)"
    "[NOT FOUND]" "Idle Filler" "Storage Number = %1" "Data Field = " "Function Field = "
    "Primary Address = %1 - Secondary Address = %2 - Manufacturer = "
    "Manufacturer = %1 - Address = %2 - Version = %3 - Device Type "
    "Auto Baudrate")

set(offenders "")
foreach(source ${WINDOW_SOURCES})
    file(RELATIVE_PATH name ${SOURCE_DIR} ${source})
    file(READ ${source} text)
    # Lists split at semicolons; comments and character literals hold no shown text.
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REGEX REPLACE "'(\\\\.|[^'\\\\\n])'" "' '" text "${text}")
    string(REGEX REPLACE "(^|[\n \t])//[^\n]*" "\\1" text "${text}")
    if(text MATCHES "english_text\\(|\\.english\\(\\)")
        list(APPEND offenders "${name}: a message turned into English")
    endif()
    string(REGEX MATCHALL "[A-Za-z0-9_]?\"([^\"\\\\\n]|\\\\.)*\"" literals "${text}")
    foreach(literal ${literals})
        if(literal MATCHES "^[uUL]\"")
            continue() # an own text, or a wide literal of no words
        endif()
        string(REGEX REPLACE "^[A-Za-z0-9_]?\"(.*)\"$" "\\1" words "${literal}")
        string(REPLACE "\\\"" "\"" words "${words}")
        string(REPLACE "<semicolon>" ";" words "${words}")
        if(NOT words MATCHES "[A-Za-z][A-Za-z]+ +[A-Za-z]")
            continue()
        endif()
        list(FIND fixed_texts "${words}" fixed)
        if(fixed EQUAL -1)
            list(APPEND offenders "${name}: \"${words}\"")
        endif()
    endforeach()
endforeach()
if(offenders)
    list(JOIN offenders "\n  " report)
    message(FATAL_ERROR "window texts that bypass the language table (a text of the table, "
                        "or an own text in platform/own_texts.h):\n  ${report}")
endif()
list(LENGTH WINDOW_SOURCES count)
message(STATUS "${count} window sources show only texts of the language table")
