/*
 * Holds, for each converter type from 1 to 6, the exact bytes a saved file must have: once with
 * the defaults and once with distinct values. Blocks that several types share are macros of string
 * literals, which the compiler joins with the literals around them into one text, so a change to a
 * block reaches each type that uses it. The rows of type_cases feed the tests run per type. The
 * distinct texts have to agree with the values that distinct_values() sets in the file test, so
 * the two are changed together.
 */
#pragma once

// ParGen.xml of every converter type as the format tables give it, written by hand.

#include <ostream>

// The blocks several types share, at the values for a missing element.
#define ETHERNET_DEFAULTS                                                                          \
    "<Eth_IP1>192</Eth_IP1><Eth_IP2>168</Eth_IP2><Eth_IP3>0</Eth_IP3><Eth_IP4>5</Eth_IP4>"         \
    "<Eth_SM1>255</Eth_SM1><Eth_SM2>255</Eth_SM2><Eth_SM3>255</Eth_SM3><Eth_SM4>0</Eth_SM4>"       \
    "<Eth_GAT1>192</Eth_GAT1><Eth_GAT2>168</Eth_GAT2><Eth_GAT3>0</Eth_GAT3><Eth_GAT4>1</Eth_GAT4>" \
    "<Eth_EN_GAT>0</Eth_EN_GAT>"
// A macro and not a constant, because only literals that stand side by side are joined; a const
// char* could not be placed between them. Macros know no namespace, so the file test also uses
// this one by its bare name in an expected text. The block is in the file of each type, though not
// at the same place: type 6 has it right after the Ethernet block, type 3 at the end.
#define MBUS_DEFAULTS                                                                              \
    "<Meter_Baud>0</Meter_Baud><Meter_Par>1</Meter_Par><Meter_Req_Delay>100</Meter_Req_Delay>"     \
    "<Meter_NS_Error_Code>0</Meter_NS_Error_Code>"

// The same blocks with every field at a value that no other field holds.
#define ETHERNET_DISTINCT                                                                          \
    "<Eth_IP1>11</Eth_IP1><Eth_IP2>12</Eth_IP2><Eth_IP3>13</Eth_IP3><Eth_IP4>14</Eth_IP4>"         \
    "<Eth_SM1>21</Eth_SM1><Eth_SM2>22</Eth_SM2><Eth_SM3>23</Eth_SM3><Eth_SM4>24</Eth_SM4>"         \
    "<Eth_GAT1>31</Eth_GAT1><Eth_GAT2>32</Eth_GAT2><Eth_GAT3>33</Eth_GAT3><Eth_GAT4>34</Eth_GAT4>" \
    "<Eth_EN_GAT>1</Eth_EN_GAT>"
// Both lists stand at their last entry, 7 and 2, while the defaults are 0 and 1, so a list that
// falls back to its default shows. A number raised by one here would be outside its list and could
// not come out of a save.
#define MBUS_DISTINCT                                                                              \
    "<Meter_Baud>7</Meter_Baud><Meter_Par>2</Meter_Par><Meter_Req_Delay>41</Meter_Req_Delay>"      \
    "<Meter_NS_Error_Code>42</Meter_NS_Error_Code>"

namespace pargen_fixtures {

// One converter type with the two files expected of it. The texts are compared byte for byte, so
// they have no line ends or blanks between elements, and the comment after the root counts as
// well. The order of elements differs between types: type 5 begins with the device and wMBus
// lists, and type 6 has no Working_mode. Eth_PORT and PROFINET_PORT are the same in both texts of
// a type, because the ports are constants and not fields that a test can set.
struct Type_Case {
    int type;
    const char* defaults; // the file of a type that had none
    const char* distinct; // every field at a value no other field holds, lists away
                          // from their defaults
};

// Being inline lets several source files include this header without defining the function twice.
// Only the type is printed, which is enough to find the row; the long texts appear in the failed
// comparison itself.
inline void PrintTo(const Type_Case& c, std::ostream* os) {
    *os << "type " << c.type;
}

// clang-format off
inline const Type_Case type_cases[] = {
    {1,
     "<Par_Gen><DN_ID>10</DN_ID><DN_BAUD>1</DN_BAUD><DN_NB_IN>455</DN_NB_IN>"
     "<Working_mode>0</Working_mode>" MBUS_DEFAULTS "</Par_Gen><!--SW_VERSION = 2.000-->",
     "<Par_Gen><DN_ID>51</DN_ID><DN_BAUD>2</DN_BAUD><DN_NB_IN>52</DN_NB_IN>"
     "<Working_mode>1</Working_mode>" MBUS_DISTINCT "</Par_Gen><!--SW_VERSION = 2.000-->"},
    {2,
     "<Par_Gen>" ETHERNET_DEFAULTS "<Eth_PORT>44818</Eth_PORT><Eth_NumByte_OUT>496</Eth_NumByte_OUT>"
     "<Working_mode>0</Working_mode>" MBUS_DEFAULTS "</Par_Gen><!--SW_VERSION = 2.001-->",
     "<Par_Gen>" ETHERNET_DISTINCT "<Eth_PORT>44818</Eth_PORT><Eth_NumByte_OUT>61</Eth_NumByte_OUT>"
     "<Working_mode>1</Working_mode>" MBUS_DISTINCT "</Par_Gen><!--SW_VERSION = 2.001-->"},
    {3,
     "<Par_Gen>" ETHERNET_DEFAULTS "<PROFI_ID>10</PROFI_ID><PROFI_NB_IN>244</PROFI_NB_IN>"
     "<PROFI_GSD>0</PROFI_GSD><Enable_TX>0</Enable_TX><PROFI_NB_OUT>244</PROFI_NB_OUT>"
     "<Working_mode>0</Working_mode><Hardware_Type>2</Hardware_Type>" MBUS_DEFAULTS
     "</Par_Gen><!--SW_VERSION = 3.007-->",
     "<Par_Gen>" ETHERNET_DISTINCT "<PROFI_ID>71</PROFI_ID><PROFI_NB_IN>72</PROFI_NB_IN>"
     "<PROFI_GSD>1</PROFI_GSD><Enable_TX>0</Enable_TX><PROFI_NB_OUT>73</PROFI_NB_OUT>"
     "<Working_mode>1</Working_mode><Hardware_Type>1</Hardware_Type>" MBUS_DISTINCT
     "</Par_Gen><!--SW_VERSION = 3.007-->"},
    {4,
     "<Par_Gen>" ETHERNET_DEFAULTS "<Eth_PORT>44818</Eth_PORT><Eth_NumByte_OUT>496</Eth_NumByte_OUT>"
     "<Working_mode>0</Working_mode><Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present>"
     "<wMBus_Mode>0</wMBus_Mode><wMBus_Radio_Channel>0</wMBus_Radio_Channel>" MBUS_DEFAULTS
     "</Par_Gen><!--SW_VERSION = 1.001-->",
     "<Par_Gen>" ETHERNET_DISTINCT "<Eth_PORT>44818</Eth_PORT><Eth_NumByte_OUT>61</Eth_NumByte_OUT>"
     "<Working_mode>1</Working_mode><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present>"
     "<wMBus_Mode>4</wMBus_Mode><wMBus_Radio_Channel>8</wMBus_Radio_Channel>" MBUS_DISTINCT
     "</Par_Gen><!--SW_VERSION = 1.001-->"},
    {5,
     "<Par_Gen><Sel_Dev_MBus_Present>0</Sel_Dev_MBus_Present><wMBus_Mode>0</wMBus_Mode>"
     "<wMBus_Radio_Channel>0</wMBus_Radio_Channel>" MBUS_DEFAULTS
     "<PROFINET_IP1>192</PROFINET_IP1><PROFINET_IP2>168</PROFINET_IP2>"
     "<PROFINET_IP3>0</PROFINET_IP3><PROFINET_IP4>5</PROFINET_IP4>"
     "<PROFINET_SM1>255</PROFINET_SM1><PROFINET_SM2>255</PROFINET_SM2>"
     "<PROFINET_SM3>255</PROFINET_SM3><PROFINET_SM4>0</PROFINET_SM4>"
     "<PROFINET_GAT1>192</PROFINET_GAT1><PROFINET_GAT2>168</PROFINET_GAT2>"
     "<PROFINET_GAT3>0</PROFINET_GAT3><PROFINET_GAT4>1</PROFINET_GAT4>"
     "<PROFINET_EN_GAT>0</PROFINET_EN_GAT><PROFINET_PORT>34964</PROFINET_PORT>"
     "<PROFINET_NAME_STA>devicename1</PROFINET_NAME_STA><Working_mode>0</Working_mode>"
     "<PROFINET_NB_OUT>1439</PROFINET_NB_OUT><PROFINET_AUTO_CALC_BYTE>0</PROFINET_AUTO_CALC_BYTE>"
     "</Par_Gen><!--SW_VERSION = 1.002-->",
     "<Par_Gen><Sel_Dev_MBus_Present>1</Sel_Dev_MBus_Present><wMBus_Mode>4</wMBus_Mode>"
     "<wMBus_Radio_Channel>8</wMBus_Radio_Channel>" MBUS_DISTINCT
     "<PROFINET_IP1>81</PROFINET_IP1><PROFINET_IP2>82</PROFINET_IP2>"
     "<PROFINET_IP3>83</PROFINET_IP3><PROFINET_IP4>84</PROFINET_IP4>"
     "<PROFINET_SM1>85</PROFINET_SM1><PROFINET_SM2>86</PROFINET_SM2>"
     "<PROFINET_SM3>87</PROFINET_SM3><PROFINET_SM4>88</PROFINET_SM4>"
     "<PROFINET_GAT1>91</PROFINET_GAT1><PROFINET_GAT2>92</PROFINET_GAT2>"
     "<PROFINET_GAT3>93</PROFINET_GAT3><PROFINET_GAT4>94</PROFINET_GAT4>"
     "<PROFINET_EN_GAT>0</PROFINET_EN_GAT><PROFINET_PORT>34964</PROFINET_PORT>"
     "<PROFINET_NAME_STA>station</PROFINET_NAME_STA><Working_mode>1</Working_mode>"
     "<PROFINET_NB_OUT>95</PROFINET_NB_OUT><PROFINET_AUTO_CALC_BYTE>1</PROFINET_AUTO_CALC_BYTE>"
     "</Par_Gen><!--SW_VERSION = 1.002-->"},
    {6,
     "<Par_Gen>" ETHERNET_DEFAULTS MBUS_DEFAULTS "<CAN_ID_DEV>1</CAN_ID_DEV><CAN_BAUD>8</CAN_BAUD>"
     "<CAN_SET_OPE>0</CAN_SET_OPE><CAN_NET_OPE>0</CAN_NET_OPE><CAN_DELAY>10</CAN_DELAY>"
     "<CAN_SDO_TIMEOUT>10000</CAN_SDO_TIMEOUT><CANopen_Enable_Sync>0</CANopen_Enable_Sync>"
     "<CANopen_Sync_Time>1000</CANopen_Sync_Time></Par_Gen><!--SW_VERSION = 2.002-->",
     "<Par_Gen>" ETHERNET_DISTINCT MBUS_DISTINCT "<CAN_ID_DEV>101</CAN_ID_DEV><CAN_BAUD>3</CAN_BAUD>"
     "<CAN_SET_OPE>1</CAN_SET_OPE><CAN_NET_OPE>0</CAN_NET_OPE><CAN_DELAY>102</CAN_DELAY>"
     "<CAN_SDO_TIMEOUT>103</CAN_SDO_TIMEOUT><CANopen_Enable_Sync>1</CANopen_Enable_Sync>"
     "<CANopen_Sync_Time>104</CANopen_Sync_Time></Par_Gen><!--SW_VERSION = 2.002-->"},
};
// clang-format on

} // namespace pargen_fixtures
