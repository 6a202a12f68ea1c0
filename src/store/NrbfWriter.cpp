#include "store/NrbfWriter.h"

#include <limits>
#include <stdexcept>

namespace store {

using nrbf::RecordType;

std::vector<uint8_t> NrbfPieces::join() const {
    std::vector<uint8_t> all;
    all.reserve(size());
    all.insert(all.end(), head.begin(), head.end());
    all.insert(all.end(), body.begin(), body.end());
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// Low byte first whatever the machine's own order: 258 becomes 02 01 00 00. Going through unsigned
// lets negatives shift as plain bits, so -1 becomes FF FF FF FF.
void NrbfWriter::int32(int32_t v) {
    const auto u = uint32_t(v);
    out_.push_back(uint8_t(u));
    out_.push_back(uint8_t(u >> 8));
    out_.push_back(uint8_t(u >> 16));
    out_.push_back(uint8_t(u >> 24));
}

void NrbfWriter::lengthPrefixedString(std::string_view utf8) {
    if (utf8.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("MS-NRBF string longer than 2^31 - 1 bytes");
    auto n = uint32_t(utf8.size());
    // Seven bits per byte, lowest group first, the high bit saying that more follow: 300 becomes
    // AC 02. The test stands at the end so that an empty string still writes its single 0 byte.
    do {
        uint8_t b = n & 0x7f;
        n >>= 7;
        if (n) b |= 0x80;
        out_.push_back(b);
    } while (n);
    out_.insert(out_.end(), utf8.begin(), utf8.end());
}

void NrbfWriter::serializationHeader(int32_t rootId, int32_t headerId) {
    byte(uint8_t(RecordType::SerializedStreamHeader));
    int32(rootId);
    int32(headerId);
    int32(nrbf::kMajorVersion);
    int32(nrbf::kMinorVersion);
}

void NrbfWriter::binaryLibrary(int32_t libraryId, std::string_view name) {
    byte(uint8_t(RecordType::BinaryLibrary));
    int32(libraryId);
    lengthPrefixedString(name);
}

void NrbfWriter::classWithOnePrimitiveArrayMember(int32_t objectId, std::string_view className,
                                                  std::string_view memberName, uint8_t primitiveType,
                                                  int32_t libraryId) {
    byte(uint8_t(RecordType::ClassWithMembersAndTypes));
    int32(objectId);                        // ClassInfo.ObjectId
    lengthPrefixedString(className);        // ClassInfo.Name
    int32(1);                               // ClassInfo.MemberCount
    lengthPrefixedString(memberName);       // ClassInfo.MemberNames
    byte(nrbf::kBinaryTypePrimitiveArray);  // MemberTypeInfo.BinaryTypeEnums
    byte(primitiveType);                    // MemberTypeInfo.AdditionalInfos
    int32(libraryId);
}

void NrbfWriter::memberReference(int32_t idRef) {
    byte(uint8_t(RecordType::MemberReference));
    int32(idRef);
}

void NrbfWriter::objectNull() { byte(uint8_t(RecordType::ObjectNull)); }

void NrbfWriter::arraySinglePrimitiveHeader(int32_t objectId, int32_t length, uint8_t primitiveType) {
    byte(uint8_t(RecordType::ArraySinglePrimitive));
    int32(objectId);
    int32(length);
    byte(primitiveType);
}

void NrbfWriter::messageEnd() { byte(uint8_t(RecordType::MessageEnd)); }

NrbfPieces NrbfWriter::sketchInfo(const Sketch_Info& info, std::string_view libraryName) {
    NrbfWriter w;
    w.out_.reserve(64 + libraryName.size());
    w.serializationHeader(nrbf::kRootId);
    w.binaryLibrary(nrbf::kLibraryId, libraryName);
    w.classWithOnePrimitiveArrayMember(nrbf::kRootId, nrbf::kClassName, nrbf::kMemberName, nrbf::kPrimitiveByte,
                                       nrbf::kLibraryId);
    NrbfPieces p;
    // A null txbyte is not an empty one: null writes no array at all, while an empty vector writes
    // a reference and an array of length 0. With no body to borrow, the end mark goes into the
    // head.
    if (!info.txbyte) {
        w.objectNull();
        w.messageEnd();
        p.head = w.take();
        return p;
    }
    const auto& bytes = *info.txbyte;
    if (bytes.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("MS-NRBF array longer than 2^31 - 1 elements");
    // The class holds only this reference; the array follows as its own record and must carry the
    // same id.
    w.memberReference(nrbf::kArrayId);
    w.arraySinglePrimitiveHeader(nrbf::kArrayId, int32_t(bytes.size()), nrbf::kPrimitiveByte);
    p.head = w.take();
    // Only a view, so `info` must outlive the pieces and its vector must stay unchanged until they
    // are written or joined.
    p.body = bytes;
    p.tail = {uint8_t(RecordType::MessageEnd)};
    return p;
}

NrbfPieces NrbfWriter::booleanArray(const std::vector<bool>& flags) {
    if (flags.size() > size_t(std::numeric_limits<int32_t>::max()))
        throw std::length_error("MS-NRBF array longer than 2^31 - 1 elements");
    NrbfWriter w;
    // One byte per flag plus 28 around them: 17 for the header, 10 for the array's head, 1 for the
    // end.
    w.out_.reserve(flags.size() + 32);
    w.serializationHeader(nrbf::kRootId);
    w.arraySinglePrimitiveHeader(nrbf::kRootId, int32_t(flags.size()), nrbf::kPrimitiveBoolean);
    for (bool f : flags) w.byte(f ? 1 : 0);
    w.messageEnd();
    NrbfPieces p;
    p.head = w.take();
    return p;
}

}  // namespace store
