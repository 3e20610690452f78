/*
 * Shares a ring of slots between the renderer and one writer thread under a single mutex and
 * condition variable. Next hands out the slot after the queued ones, Submit queues that same slot,
 * Run writes slots from m_head in order, and Finish sets m_stopping and joins once the queue is
 * empty. Calls go Start, then Next and Submit in pairs, then Finish; the destructor calls Finish
 * as well.
 */
#include "app/frame_writer.h"

#include <system_error>

FrameWriter::~FrameWriter() {
    std::string ignored;
    // Joining here keeps the thread from outliving m_slots.
    Finish(&ignored);
}

bool FrameWriter::Start(size_t frameBytes, unsigned buffers, WriteFunction write, std::string* error) {
    m_write = std::move(write);
    m_slots.resize(buffers < 1 ? 1 : buffers);
    for (Slot& slot : m_slots) slot.pixels.resize(frameBytes);
    m_head = m_queued = 0;
    m_stopping = m_failed = m_inline = false;
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
        // One buffer does: each frame is written as it comes.
        m_inline = true;
        // In inline mode m_queued stays 0, so Next always returns slot 0 without waiting.
        m_slots.resize(1);
        *error = e.code().message();
    }
    return !m_inline;
}

uint8_t* FrameWriter::Next() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_failed || m_queued < m_slots.size(); });
    if (m_failed) return nullptr;
    return m_slots[(m_head + m_queued) % m_slots.size()].pixels.data();
}

void FrameWriter::Submit(uint64_t index, float time) {
    if (m_inline) {
        std::string error;
        // Once a write fails, later frames are not written.
        if (!m_failed && !m_write(m_slots[0].pixels.data(), index, time, &error)) {
            m_failed = true;
            m_error = error;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A submit made while the ring is full or after a failure is dropped.
        if (m_failed || m_queued == m_slots.size()) return;
        Slot& slot = m_slots[(m_head + m_queued) % m_slots.size()];
        slot.index = index;
        slot.time = time;
        ++m_queued;
    }
    m_changed.notify_all();
}

bool FrameWriter::Failed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
}

bool FrameWriter::Finish(std::string* error) {
    if (m_thread.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }
    // m_failed is read after the join, when no writer thread can still change it.
    if (m_failed && error) *error = m_error;
    return !m_failed;
}

void FrameWriter::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_queued > 0 || m_stopping; });
        if (m_queued == 0) return;  // stopping, and everything is written
        Slot& slot = m_slots[m_head];
        // The slot stays queued while it is written, so Next never hands it out.
        lock.unlock();
        std::string error;
        const bool ok = m_write(slot.pixels.data(), slot.index, slot.time, &error);
        lock.lock();
        // For example, with 3 slots, m_head moves from 2 back to 0.
        m_head = (m_head + 1) % m_slots.size();
        --m_queued;
        if (!ok) {
            m_failed = true;
            m_error = error;
            // Clearing the queue wakes a waiting Next, which then returns null.
            m_queued = 0;  // what is still queued is dropped
        }
        m_changed.notify_all();
        if (m_failed) return;
    }
}
