#pragma once
// MS-NRBF (the .NET binary serialization format) constants for the two object graphs the sketch
// store writes and reads: a `Sketch_Info` class with its one byte-array member
// `txbyte`, and a Boolean array.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace store::nrbf {

// RecordTypeEnumeration (MS-NRBF 2.1.2.1).
enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
    MethodCall = 21,
    MethodReturn = 22,
};

// BinaryTypeEnumeration (2.1.2.2) and PrimitiveTypeEnumeration (2.1.2.3), the values used here.
constexpr uint8_t kBinaryTypePrimitive = 0;
constexpr uint8_t kBinaryTypeString = 1;
constexpr uint8_t kBinaryTypePrimitiveArray = 7;
constexpr uint8_t kPrimitiveBoolean = 1;
constexpr uint8_t kPrimitiveByte = 2;
constexpr uint8_t kPrimitiveChar = 3;
constexpr uint8_t kPrimitiveDecimal = 5;

// A primitive type a class member can have: 1 to 16 without the unused 4.
constexpr bool isMemberPrimitive(uint8_t t) { return t >= 1 && t <= 16 && t != 4; }
// Bytes of a fixed-size primitive value (Char and Decimal vary: 0).
constexpr size_t primitiveSize(uint8_t t) {
    switch (t) {
        case 1:
        case 2:
        case 10: return 1;  // Boolean, Byte, SByte
        case 7:
        case 14: return 2;  // Int16, UInt16
        case 8:
        case 11:
        case 15: return 4;  // Int32, Single, UInt32
        case 6:
        case 9:
        case 12:
        case 13:
        case 16: return 8;  // Double, Int64, TimeSpan, DateTime, UInt64
        default: return 0;
    }
}

constexpr int32_t kHeaderIdNone = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

constexpr std::string_view kClassName = "Sketch_Info";
constexpr std::string_view kMemberName = "txbyte";

// The library record of a sketch file: the assembly display name of the app's code library.
// The reader accepts any simple name; the writer uses the conventional name of an app's script
// assembly, so stored files stay interchangeable with other writers of the same record.
constexpr std::string_view kLibraryName = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Ids as a standard serializer numbers these graphs: the root object, then the library, then
// the byte array.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kArrayId = 3;

// A sketch file whose PNG bytes exceed this is a failed read (and is refused when writing).
constexpr size_t kMaxSketchBytes = size_t(64) << 20;

// Record names for messages; "unknown (n)" for values outside the enumeration.
std::string_view recordName(uint8_t type);

}  // namespace store::nrbf
