// READ and WRITE. Contiguous pipelined requests on one handle become one
// file read or write (system calls are costly, under Wine especially), but
// large READs, each read straight into its own reply; every request still
// gets its own reply, and nothing is written behind the batch, so CLOSE and
// FSTAT see all data.
#include <windows.h>

#include <cstring>

#include "sftpkit/sftp_protocol.h"
#include "sftpkit/sftp_session.h"
#include "sftpkit/sftp_status.h"
#include "sftpkit/sftp_win32.h"

namespace sftp {

namespace {

constexpr uint64_t kMaxOffset = 0x7FFFFFFFFFFFFFFFULL;
// READs of at least this size are read straight into their replies, one
// read each; smaller ones share one read and are copied (a call costs
// more than copying a small reply).
constexpr uint32_t kDirectRead = 64 * 1024;

struct Transfer {
    uint8_t type = 0;
    uint32_t id = 0;
    std::string_view handle;
    uint64_t offset = 0;
    uint32_t length = 0;             // bytes asked for (READ) or carried (WRITE)
    const uint8_t* data = nullptr;   // WRITE payload inside the input buffer
};

bool ParseTransfer(const uint8_t* packet, size_t len, uint32_t maxRead, Transfer& t) {
    PacketReader r(packet, len);
    t.type = r.U8();
    t.id = r.U32();
    t.handle = r.String();
    t.offset = r.U64();
    if (t.type == Read) {
        t.length = std::min(r.U32(), maxRead);
    } else {
        std::string_view data = r.String();
        t.data = reinterpret_cast<const uint8_t*>(data.data());
        t.length = static_cast<uint32_t>(data.size());
    }
    return !r.failed() && t.offset <= kMaxOffset && t.length <= kMaxOffset - t.offset;
}

// A write that continues the last one needs no look at the file's size.
bool WithinWriteGap(OpenHandle& h, uint64_t offset, uint64_t maxGap) {
    if (h.append || offset <= h.writtenEnd) return true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h.handle.get(), &size)) return false;
    uint64_t end = static_cast<uint64_t>(size.QuadPart);
    return offset <= end || offset - end <= maxGap;
}

}  // namespace

size_t Session::HandleTransfers(Out& out) {
    size_t first = CompletePacketAt(pos_);
    Transfer head;
    if (!ParseTransfer(in_.data() + pos_ + 4, first - 4, limits_.maxReadWrite, head)) {
        ReplyStatus(out, head.id, SftpStatusBadMessage);
        return first;
    }
    OpenHandle* h = handles_.Find(head.handle);
    int refusal = SftpStatusOk;
    if (h == nullptr || h->kind != OpenHandle::Kind::File) {
        refusal = SftpStatusFailure;
    } else if (head.type == Read ? !h->canRead : !h->canWrite) {
        refusal = SftpStatusPermissionDenied;
    } else if (head.type == Write && !WithinWriteGap(*h, head.offset, limits_.maxWriteGap)) {
        refusal = SftpStatusFailure;
    }
    if (refusal != SftpStatusOk) {
        ReplyStatus(out, head.id, refusal);
        return first;
    }

    // Gather the following requests that continue this one.
    // READ replies go to `out`: a batch fills it no further than its high-water mark.
    uint64_t budget = limits_.maxCoalesce;
    if (head.type == Read) {
        uint64_t room = limits_.outputHighWater > out.size() ? limits_.outputHighWater - out.size() : 0;
        budget = std::min(budget, room);
    }
    std::vector<Transfer> batch{head};
    uint64_t total = head.length;
    size_t used = first;
    for (;;) {
        size_t next = CompletePacketAt(pos_ + used);
        if (next == 0) break;
        Transfer t;
        const Transfer& last = batch.back();
        if (!ParseTransfer(in_.data() + pos_ + used + 4, next - 4, limits_.maxReadWrite, t) ||
            t.type != head.type || t.handle != head.handle ||
            (!(h->append && t.type == Write) && t.offset != last.offset + last.length) ||
            total + t.length > budget) {
            break;
        }
        batch.push_back(t);
        total += t.length;
        used += next;
    }

    if (head.type == Read && head.length >= kDirectRead) {
        for (const Transfer& t : batch) {
            const size_t mark = out.size();
            size_t got = 0;
            int status = SftpStatusOk;
            {
                PacketWriter w(out, DataReply);
                w.U32(t.id);
                const size_t lengthAt = out.size();
                w.U32(0);
                status = ReadAt(h->handle.get(), t.offset, w.Grow(t.length), t.length, got);
                PutU32(out.data() + lengthAt, static_cast<uint32_t>(got));
                out.resize(lengthAt + 4 + got);
            }
            if (status != SftpStatusOk || got == 0) {
                out.resize(mark);
                ReplyStatus(out, t.id, status != SftpStatusOk ? status : SftpStatusEof);
            }
        }
        return used;
    }
    if (head.type == Read) {
        if (scratch_.size() < total) scratch_.resize(total);
        size_t got = 0;
        int status = ReadAt(h->handle.get(), head.offset, scratch_.data(), total, got);
        for (const Transfer& t : batch) {
            size_t start = static_cast<size_t>(t.offset - head.offset);
            if (status != SftpStatusOk) {
                ReplyStatus(out, t.id, status);
            } else if (start >= got || t.length == 0) {
                ReplyStatus(out, t.id, SftpStatusEof);
            } else {
                size_t n = std::min<size_t>(t.length, got - start);
                PacketWriter w(out, DataReply);
                w.U32(t.id);
                w.U32(static_cast<uint32_t>(n));
                w.Bytes(scratch_.data() + start, n);
            }
        }
        return used;
    }

    const uint8_t* data = head.data;
    if (batch.size() > 1) {
        if (scratch_.size() < total) scratch_.resize(total);
        size_t at = 0;
        for (const Transfer& t : batch) {
            if (t.length) std::memcpy(scratch_.data() + at, t.data, t.length);
            at += t.length;
        }
        data = scratch_.data();
    }
    int status = WriteAt(h->handle.get(), h->append, head.offset, data, total);
    if (status == SftpStatusOk && total > 0) {
        h->written = true;
        h->writtenEnd = head.offset + total;
    }
    for (const Transfer& t : batch) ReplyStatus(out, t.id, status);
    return used;
}

}  // namespace sftp
