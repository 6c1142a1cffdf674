#pragma once
#include <cstdint>
#include <vector>

namespace platform {

class Handleable;

// Index plus generation of a live engine thing (object or component), checked
// against one process-wide table so a stale handle can never reach freed memory.
struct HandleId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live slot
    constexpr bool operator==(const HandleId&) const = default;
};

class HandleTable {
  public:
    static HandleTable& instance();
    HandleId add(Handleable* thing);
    void remove(HandleId id);
    Handleable* resolve(HandleId id) const {
        if (id.generation == 0 || id.index >= slots_.size())
            return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.thing : nullptr;
    }

  private:
    struct Slot {
        Handleable* thing = nullptr;
        uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
};

// Base of everything a weak handle can point at. Registers on construction and
// unregisters on destruction, so outstanding Refs read as empty afterwards.
class Handleable {
  public:
    Handleable() : id_(HandleTable::instance().add(this)) {}
    Handleable(const Handleable&) : id_(HandleTable::instance().add(this)) {}
    Handleable& operator=(const Handleable&) { return *this; }
    virtual ~Handleable() { HandleTable::instance().remove(id_); }
    HandleId handleId() const { return id_; }

  private:
    HandleId id_;
};

}  // namespace platform
