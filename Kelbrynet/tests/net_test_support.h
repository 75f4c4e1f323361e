// Helpers shared by the Kelbrynet tests: a fixed machine identity, answer builders and a
// recorder for NetEventCallback.
#pragma once
#include <gtest/gtest.h>
#include <message_pump.h>
#include <tpl/tpl.h>

#include <functional>
#include <mutex>
#include <vector>

#include "net_internal.h"

using Bytes = std::vector<BYTE>;

struct RecordedEvent {
    UINT32 channel;
    UINT32 type;
    bool hasData;
    Bytes data;  // for buffer objects: the records the buffer points at
};

// Collects callback events; thread-safe so that the worker may call it.
class EventRecorder {
public:
    static EventRecorder& Instance() {
        static EventRecorder recorder;
        return recorder;
    }
    static int Callback(UINT32 channel, UINT32 type, void* data, UINT32 size) {
        return Instance().Record(channel, type, data, size);
    }
    int Record(UINT32 channel, UINT32 type, void* data, UINT32 size) {
        RecordedEvent e{channel, type, data != nullptr, {}};
        if (data && size) {
            const BYTE* p = static_cast<const BYTE*>(data);
            // Record arrays arrive in a buffer object whose third word points at the records.
            if (channel == NET_CHANNEL_CLOUD && (type == NET_MSG_ENGINE_LIST || type == NET_MSG_FILE_QUERY)) {
                p = static_cast<const BYTE*>(static_cast<MX_BUFFER*>(data)->Data);
            }
            e.data.assign(p, p + size);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(std::move(e));
        return 1;
    }
    std::vector<RecordedEvent> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<RecordedEvent> out;
        out.swap(events_);
        return out;
    }
    std::vector<RecordedEvent> Peek() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_.size();
    }

private:
    std::mutex mutex_;
    std::vector<RecordedEvent> events_;
};

inline void UseTestMachineIdentity() {
    for (int k = 0; k < 16; ++k) g_net.machineInfo[k] = static_cast<BYTE>(k);
}

// A whole answer: header (with this machine's identity) and the given body.
inline Bytes Answer(UINT16 magic, UINT16 type, const Bytes& body) {
    Bytes out;
    net_frame_message(magic, type, &body, &out);
    return out;
}

template <typename T>
T As(const RecordedEvent& e) {
    T value = {};
    EXPECT_EQ(e.data.size(), sizeof(T));
    if (e.data.size() == sizeof(T)) memcpy(&value, e.data.data(), sizeof(T));
    return value;
}

// The network library's replies come from its own threads: long enough for a loaded machine.
inline bool WaitFor(const std::function<bool()>& done, DWORD ms = 15000) { return message_pump::WaitFor(done, ms); }
