/*
 * Drives one SFTP session. Consume appends bytes to an input buffer, cuts out whole
 * length-prefixed packets and passes each to HandleOne. HandleOne requires INIT first, then
 * dispatches by packet type through a static table of member handlers, sending READ and WRITE to
 * HandleTransfers. Handlers append their replies to the shared output vector, and a thrown
 * exception rolls that vector back to a single failure status. Protocol violations call Fatal,
 * which stops all further processing. Each path request resolves against the sink's root, fetched
 * afresh per request.
 */
#include "sftpkit/sftp_session.h"

#include <exception>

#include "sftpkit/sftp_protocol.h"
#include "sftpkit/sftp_status.h"
#include "sftpkit/sftp_utf8.h"

namespace sftp {

Session::Session(SftpEventSink& sink, const SftpLimits& limits)
    : sink_(sink), limits_(limits), handles_(limits.maxHandles) {}

Session::~Session() = default;

// Built once on first use. All 256 byte values have a handler, so any type byte indexes in range;
// unlisted types answer OpUnsupported, and STAT and LSTAT share a handler.
const std::array<Session::Handler, 256>& Session::Handlers() {
    static const std::array<Handler, 256> table = [] {
        std::array<Handler, 256> t{};
        t.fill(&Session::OnUnsupported);
        t[Open] = &Session::OnOpen;
        t[Close] = &Session::OnClose;
        t[Lstat] = &Session::OnStat;
        t[Fstat] = &Session::OnFstat;
        t[Setstat] = &Session::OnSetstat;
        t[Fsetstat] = &Session::OnFsetstat;
        t[Opendir] = &Session::OnOpendir;
        t[Readdir] = &Session::OnReaddir;
        t[Remove] = &Session::OnRemove;
        t[Mkdir] = &Session::OnMkdir;
        t[Rmdir] = &Session::OnRmdir;
        t[Realpath] = &Session::OnRealpath;
        t[Stat] = &Session::OnStat;
        t[Rename] = &Session::OnRename;
        t[Extended] = &Session::OnExtended;
        // READ and WRITE go through HandleTransfers; READLINK, SYMLINK and
        // everything else is unsupported.
        return t;
    }();
    return table;
}

// Only the first reason is kept; later calls still leave the session fatal.
void Session::Fatal(std::wstring reason) {
    if (!fatal_) fatalReason_ = std::move(reason);
    fatal_ = true;
}

// Example: a length field of 9 followed by 9 bytes returns 13; with only 8 bytes after the field
// it returns 0. A length of 0 or above maxPacket also gives 0, which Consume treats as fatal
// separately.
size_t Session::CompletePacketAt(size_t at) const {
    if (in_.size() - at < 4) return 0;
    uint32_t len = GetU32(in_.data() + at);
    if (len == 0 || len > limits_.maxPacket) return 0;
    return in_.size() - at - 4 >= len ? size_t{len} + 4 : 0;
}

// A dead session waits for nothing: callers looping on this must not spin.
bool Session::WantsMoreInput() const { return fatal_ || CompletePacketAt(pos_) == 0; }

bool Session::Consume(const uint8_t* data, size_t len, std::vector<uint8_t>& out) {
    if (fatal_) return false;
    if (len > 0) in_.insert(in_.end(), data, data + len);
    // Packets are handled only while the output is below the high-water mark. The rest stays
    // buffered and WantsMoreInput returns false, so the caller can drain the output and call again
    // with len 0.
    while (!fatal_ && out.size() < limits_.outputHighWater) {
        if (in_.size() - pos_ < 4) break;
        uint32_t packetLength = GetU32(in_.data() + pos_);
        if (packetLength == 0 || packetLength > limits_.maxPacket) {
            Fatal(L"SFTP packet length " + std::to_wstring(packetLength) + L" out of range");
            break;
        }
        if (CompletePacketAt(pos_) == 0) break;
        pos_ += HandleOne(out);
    }
    // Handled bytes are dropped from the front in one erase per call, not one per packet.
    if (pos_ > 0) {
        in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(pos_));
        pos_ = 0;
    }
    return !fatal_;
}

size_t Session::HandleOne(Out& out) {
    size_t size = CompletePacketAt(pos_);
    const uint8_t* packet = in_.data() + pos_ + 4;
    uint8_t type = packet[0];
    // The body excludes the 4-byte length and the type byte, hence size - 5. Since the length is
    // at least 1, size is at least 5.
    PacketReader body(packet + 1, size - 5);
    if (!initialized_) {
        if (type != Init) {
            Fatal(L"SFTP request before INIT");
        } else {
            HandleInit(body, out);
        }
        // INIT is answered on its own; any other packet before it is fatal.
        return size;
    }
    if (type == Init) {
        Fatal(L"SFTP INIT received twice");
        return size;
    }
    uint32_t id = body.U32();
    if (body.failed()) {
        Fatal(L"SFTP request without an id");
        return size;
    }
    size_t mark = out.size();
    try {
        // READ and WRITE bypass the table and may consume several packets. The size returned
        // covers all of them.
        if (type == Read || type == Write) return HandleTransfers(out);
        Request request{type, id, body};
        (this->*Handlers()[type])(request, out);
    } catch (const std::exception&) {
        // Never leave half a reply behind; the client still gets one answer.
        out.resize(mark);
        ReplyStatus(out, id, SftpStatusFailure);
    }
    return size;
}

void Session::HandleInit(PacketReader& body, Out& out) {
    body.U32();  // the client's version: we answer 3 whatever it asked for
    if (body.failed()) {
        Fatal(L"SFTP INIT without a version");
        return;
    }
    initialized_ = true;
    PacketWriter w(out, Version);
    w.U32(kProtocolVersion);
    w.String(kLimitsExtension);
    w.String("1");
}

void Session::ReplyStatus(Out& out, uint32_t id, int status) {
    PacketWriter w(out, StatusReply);
    w.U32(id);
    w.U32(static_cast<uint32_t>(status));
    w.String(StatusMessage(status));
    // The message is followed by an empty language tag.
    w.String("");
}

void Session::ReplyHandle(Out& out, uint32_t id, const std::wstring& text) {
    PacketWriter w(out, HandleReply);
    w.U32(id);
    std::string bytes(text.begin(), text.end());  // handle texts are ASCII digits
    w.String(bytes);
}

void Session::ReplyAttrs(Out& out, uint32_t id, const SftpAttributes& attrs) {
    PacketWriter w(out, AttrsReply);
    w.U32(id);
    w.Attributes(attrs);
}

// Fetched per request, so a change of root takes effect on the next packet. When the root exists
// but is unusable, the sink hears of it only when TakeGoneLine returns true.
PathResolver Session::CurrentRoot() {
    std::shared_ptr<const HomeFolder> root = sink_.RootFolder();
    PathResolver resolver(root);
    std::wstring line;
    if (root && resolver.RootStatus() != SftpStatusOk && root->TakeGoneLine(line)) sink_.RootFolderGone(line);
    return resolver;
}

int Session::ReadPath(PacketReader& body, const PathResolver& resolver, ResolvedPath& out) {
    std::string_view raw = body.String();
    if (body.failed()) return SftpStatusBadMessage;
    std::wstring name;
    // Invalid UTF-8 is a bad message, not a missing file.
    if (!Utf8ToUtf16(raw, name)) return SftpStatusBadMessage;
    return resolver.Resolve(name, out);
}

void Session::RememberWritten(const std::wstring& clientPath) {
    written_.insert(clientPath);  // beyond its bounds: times stay as the upload left them
}

void Session::OnExtended(Request& r, Out& out) {
    std::string_view name = r.body.String();
    if (r.body.failed()) return ReplyStatus(out, r.id, SftpStatusBadMessage);
    // Only the limits extension is known; any other name answers OpUnsupported.
    if (name != kLimitsExtension) return ReplyStatus(out, r.id, SftpStatusOpUnsupported);
    PacketWriter w(out, ExtendedReply);
    w.U32(r.id);
    // Four uint64 values: the packet limit, maxReadWrite sent twice for the read and write
    // lengths, and the handle limit.
    w.U64(limits_.maxPacket);
    w.U64(limits_.maxReadWrite);
    w.U64(limits_.maxReadWrite);
    w.U64(limits_.maxHandles);
}

void Session::OnUnsupported(Request& r, Out& out) { ReplyStatus(out, r.id, SftpStatusOpUnsupported); }

}  // namespace sftp
