/*
 * Gives the record types of the format readable names for error messages, with each type's number
 * in brackets.
 */
#include "store/NrbfFormat.h"

namespace store::nrbf {

std::string_view recordName(uint8_t type) {
    // The enum has uint8_t as its underlying type, so casting any byte to it is well defined,
    // including bytes such as 18 that match no enumerator.
    switch (RecordType(type)) {
        case RecordType::SerializedStreamHeader: return "SerializationHeaderRecord (0)";
        case RecordType::ClassWithId: return "ClassWithId (1)";
        case RecordType::SystemClassWithMembers: return "SystemClassWithMembers (2)";
        case RecordType::ClassWithMembers: return "ClassWithMembers (3)";
        case RecordType::SystemClassWithMembersAndTypes: return "SystemClassWithMembersAndTypes (4)";
        case RecordType::ClassWithMembersAndTypes: return "ClassWithMembersAndTypes (5)";
        case RecordType::BinaryObjectString: return "BinaryObjectString (6)";
        case RecordType::BinaryArray: return "BinaryArray (7)";
        case RecordType::MemberPrimitiveTyped: return "MemberPrimitiveTyped (8)";
        case RecordType::MemberReference: return "MemberReference (9)";
        case RecordType::ObjectNull: return "ObjectNull (10)";
        case RecordType::MessageEnd: return "MessageEnd (11)";
        case RecordType::BinaryLibrary: return "BinaryLibrary (12)";
        case RecordType::ObjectNullMultiple256: return "ObjectNullMultiple256 (13)";
        case RecordType::ObjectNullMultiple: return "ObjectNullMultiple (14)";
        case RecordType::ArraySinglePrimitive: return "ArraySinglePrimitive (15)";
        case RecordType::ArraySingleObject: return "ArraySingleObject (16)";
        case RecordType::ArraySingleString: return "ArraySingleString (17)";
        case RecordType::MethodCall: return "MethodCall (21)";
        case RecordType::MethodReturn: return "MethodReturn (22)";
    }
    // Reached for unlisted values, as the switch has no default. NrbfReader::expectRecord compares
    // against this exact text to decide whether to append the number, so the two must change
    // together.
    return "an unknown record type";
}

}  // namespace store::nrbf
