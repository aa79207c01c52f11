/*
 * Compares the account behind a pipe's other end with an expected user by going from the pipe to a
 * process id, from that process to its token and from the token to a SID. A step that fails
 * answers false, so an unknown peer counts as a foreign one.
 */
#include "pipe_peer_user.h"

#include <memory>
#include <vector>

namespace pipe_peer {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

/// The TOKEN_USER of `process`'s token; empty when it cannot be read (another user's process
/// usually cannot even be opened).
std::vector<BYTE> tokenUser(HANDLE process)
{
    HANDLE raw = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &raw))
        return {};
    const OwnedHandle token(raw);
    DWORD size = 0;
    // This call passes no buffer and only asks for the size: the SID's length varies, so
    // TOKEN_USER's own size is not enough.
    GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
    if (size < sizeof(TOKEN_USER))
        return {};
    std::vector<BYTE> buffer(size);
    if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
        return {};
    return buffer;
}

// The SID lies inside the buffer, so the pointer holds only while the vector lives unchanged.
PSID sidOf(std::vector<BYTE> &tokenUserBuffer)
{
    return reinterpret_cast<TOKEN_USER *>(tokenUserBuffer.data())->User.Sid;
}

} // namespace

bool belongsToUser(HANDLE pipe, End end, PSID user)
{
    ULONG processId = 0;
    const BOOL found = end == End::server ? GetNamedPipeServerProcessId(pipe, &processId)
                                          : GetNamedPipeClientProcessId(pipe, &processId);
    if (!found || processId == 0)
        return false;
    const OwnedHandle peer(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!peer)
        return false;
    std::vector<BYTE> peerUser = tokenUser(peer.get());
    if (peerUser.empty())
        return false;

    // Declared outside the branch because `user` may point into it until the comparison below.
    std::vector<BYTE> ownUser;
    if (!user) {
        ownUser = tokenUser(GetCurrentProcess());
        if (ownUser.empty())
            return false;
        user = sidOf(ownUser);
    }
    return IsValidSid(user) && EqualSid(sidOf(peerUser), user);
}

} // namespace pipe_peer
