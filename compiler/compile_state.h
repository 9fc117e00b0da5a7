#pragma once

#include "compiler/canopen_tables.h"
#include "compiler/network_reader.h"
#include "compiler/par_blocks.h"
#include "compiler/project_files.h"

#include <QByteArray>
#include <vector>

namespace compiler {

// Everything one compile works on: the project files, loaded once, the network as the
// network editor reads it, the parameter blocks and the three image buffers. Made afresh
// for every compile.
struct Compile_State {
    Compile_State(int type, const Project_File& pargen_file, const Project_File& mbus_file,
                  const project::Node_List& network_model)
        : Converter_Type(type), pargen(pargen_file), mbus(mbus_file), network(network_model) {}

    const int Converter_Type;
    const Project_File& pargen;
    const Project_File& mbus;
    const project::Node_List& network; // empty when M_Bus.xml does not exist

    TPar_App Par_App;
    TPar_Boot Par_Boot;
    QByteArray Image_A;
    QByteArray Image_B;
    QByteArray Image_C;
    std::vector<Key_Entry> wMBus_Keys; // the wireless models' key table, entries in use
    CANopen_Tables CANopen;            // the CANopen model's access tables
};

// The compile of each converter type, leaving its images in the state's buffers.
void Compile_DeviceNet(Compile_State& s);                           // type 1
void Compile_EtherNetIP(Compile_State& s);                          // type 2
void Compile_PROFIBUS(Compile_State& s);                            // type 3
void Compile_wMBus(Compile_State& s);                               // types 4 and 5
void Compile_CANopen(Compile_State& s, const CANopen_Files& files); // type 6

// The wired table image of types 1 to 3 (mode 1: the image after the application block,
// mode 0: the image behind the boot block).
void Build_MBus_Tables(Compile_State& s, int mode);
void Copy_Image_A_To_C(Compile_State& s);
// The PROFIBUS model's own image, rebuilt in Image_A.
void Build_PROFIBUS_Tables(Compile_State& s);
// The wireless models' table image in Image_A, with the fields of Par_App it fills.
void Build_wMBus_Tables(Compile_State& s);

// The key table image: 32 entries of 32 bytes, those after the ones in use zero.
constexpr std::size_t Key_Table_Entries = 32;
constexpr qsizetype Key_Entry_Size = 32;
qsizetype Save_wMBus_Keys(const std::vector<Key_Entry>& keys, QByteArray& buffer,
                          qsizetype position);

} // namespace compiler
