/*
 * Maps decimal handle texts to open handles. Ids wrap from UINT32_MAX to 1 and skip any still in
 * use.
 */
#include "sftpkit/sftp_handles.h"

namespace sftp {

namespace {

// Handle texts are plain decimal ids: anything else is not ours.
bool ParseId(std::string_view text, uint32_t& id) {
    // A leading zero is refused so each id has exactly one text; this also refuses "0", which
    // NextId never hands out. Ten digits can still exceed UINT32_MAX, as "4294967296" does, hence
    // the check below.
    if (text.empty() || text.size() > 10 || text[0] == '0') return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    if (value > UINT32_MAX) return false;
    id = static_cast<uint32_t>(value);
    return true;
}

}  // namespace

uint32_t HandleTable::NextId() const {
    uint32_t id = lastId_;
    do {
        id = id == UINT32_MAX ? 1 : id + 1;
    } while (handles_.count(id) != 0);
    return id;
}

// Add computes the same id from lastId_, so this text matches the next Add as long as no other Add
// comes between them.
std::string HandleTable::NextText() const { return std::to_string(NextId()); }

OpenHandle& HandleTable::Add(std::unique_ptr<OpenHandle> handle) {
    lastId_ = NextId();
    handle->text = std::wstring(std::to_wstring(lastId_));
    auto& slot = handles_[lastId_];
    slot = std::move(handle);
    return *slot;
}

OpenHandle* HandleTable::Find(std::string_view text) {
    uint32_t id;
    if (!ParseId(text, id)) return nullptr;
    auto it = handles_.find(id);
    return it == handles_.end() ? nullptr : it->second.get();
}

std::unique_ptr<OpenHandle> HandleTable::Take(std::string_view text) {
    uint32_t id;
    if (!ParseId(text, id)) return nullptr;
    auto it = handles_.find(id);
    if (it == handles_.end()) return nullptr;
    auto handle = std::move(it->second);
    handles_.erase(it);
    return handle;
}

}  // namespace sftp
