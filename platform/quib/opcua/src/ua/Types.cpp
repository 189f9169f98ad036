#include <quib/opcua/ua/Types.h>

namespace tavo {
namespace quib {
namespace opcua {
namespace ua {

const std::uint8_t* const EMPTY_ARRAY_SENTINEL = reinterpret_cast<const std::uint8_t*>(0x1);

String viewOf(const std::string& text) {
  String view;
  view.length = text.size();
  view.data = text.empty() ? EMPTY_ARRAY_SENTINEL : reinterpret_cast<const std::uint8_t*>(text.data());
  return view;
}

std::string toStdString(const String& view) {
  if (view.data == nullptr || view.length == 0) {
    return std::string();
  }
  return std::string(reinterpret_cast<const char*>(view.data), view.length);
}

bool Guid::operator==(const Guid& other) const {
  return data1 == other.data1 && data2 == other.data2 && data3 == other.data3 && data4 == other.data4;
}

const DataType TYPES[BUILTIN_TYPE_COUNT] = {{1, "Boolean"},        {2, "SByte"},
                                            {3, "Byte"},           {4, "Int16"},
                                            {5, "UInt16"},         {6, "Int32"},
                                            {7, "UInt32"},         {8, "Int64"},
                                            {9, "UInt64"},         {10, "Float"},
                                            {11, "Double"},        {12, "String"},
                                            {13, "DateTime"},      {14, "Guid"},
                                            {15, "ByteString"},    {16, "XmlElement"},
                                            {17, "NodeId"},        {18, "ExpandedNodeId"},
                                            {19, "StatusCode"},    {20, "QualifiedName"},
                                            {21, "LocalizedText"}, {22, "ExtensionObject"},
                                            {23, "DataValue"},     {24, "Variant"},
                                            {25, "DiagnosticInfo"}};

const DataType* typeById(unsigned id) { return id >= 1 && id <= BUILTIN_TYPE_COUNT ? &TYPES[id - 1] : nullptr; }

namespace types {
const DataType* const Boolean = &TYPES[0];
const DataType* const SByte = &TYPES[1];
const DataType* const Byte = &TYPES[2];
const DataType* const Int16 = &TYPES[3];
const DataType* const UInt16 = &TYPES[4];
const DataType* const Int32 = &TYPES[5];
const DataType* const UInt32 = &TYPES[6];
const DataType* const Int64 = &TYPES[7];
const DataType* const UInt64 = &TYPES[8];
const DataType* const Float = &TYPES[9];
const DataType* const Double = &TYPES[10];
const DataType* const String = &TYPES[11];
const DataType* const DateTime = &TYPES[12];
const DataType* const Guid = &TYPES[13];
const DataType* const ByteString = &TYPES[14];
const DataType* const XmlElement = &TYPES[15];
const DataType* const NodeId = &TYPES[16];
const DataType* const ExpandedNodeId = &TYPES[17];
const DataType* const StatusCode = &TYPES[18];
const DataType* const QualifiedName = &TYPES[19];
const DataType* const LocalizedText = &TYPES[20];
const DataType* const ExtensionObject = &TYPES[21];
const DataType* const DataValue = &TYPES[22];
const DataType* const Variant = &TYPES[23];
const DataType* const DiagnosticInfo = &TYPES[24];
}  // namespace types

}  // namespace ua
}  // namespace opcua
}  // namespace quib
}  // namespace tavo
