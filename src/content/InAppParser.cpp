/*
 * Turns catalog text into collections in a single pass over the JSON reader's events. A small
 * state machine tracks whether the next value belongs to the top-level list, a collection, its
 * items or an episode, and the last key read selects the field to fill. Values of the wrong kind
 * leave a message in a slot per key; closing an episode passes its first message to its
 * collection, and closing a collection passes one to the whole catalog. Parse then returns the
 * list, or nothing and a reason if any fault remains.
 */
#include "content/InAppParser.h"

#include <array>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "shell/ContentHost.h"

namespace pomtik {
namespace {

using nlohmann::json;

// The keys of each record, in the order their faults are reported when a
// record has more than one (alphabetical, as a sorted reading visits them).
enum CollectionKey {
    kGroup,
    kCollectionId,
    kItems,
    kLanguage,
    kCollectionName,
    kCollectionOrder,
    kUrlPrefix,
    // Comes last so that it equals the number of keys and sizes the fault array. A new key goes
    // before it, at the place its fault should be reported, and at the same place in the name
    // table below.
    kCollectionKeys
};
enum VideoKey { kAssets, kBundle, kEmbedded, kVideoId, kVideoName, kVideoOrder, kVideoKeys };
// Negative, so it must never index a fault array or a name table; misplaced() checks for it first.
constexpr int kUnknownKey = -1;

// Matches the exact, case-sensitive spelling. Any other key becomes kUnknownKey, whose value is
// ignored, so a catalog may carry extra keys.
int collectionKey(std::string_view key) {
    if (key == "group")
        return kGroup;
    if (key == "id")
        return kCollectionId;
    if (key == "items")
        return kItems;
    if (key == "language")
        return kLanguage;
    if (key == "name")
        return kCollectionName;
    if (key == "order")
        return kCollectionOrder;
    if (key == "urlPrefix")
        return kUrlPrefix;
    return kUnknownKey;
}

int videoKey(std::string_view key) {
    if (key == "assets")
        return kAssets;
    if (key == "bundle")
        return kBundle;
    if (key == "embedded")
        return kEmbedded;
    if (key == "id")
        return kVideoId;
    if (key == "name")
        return kVideoName;
    if (key == "order")
        return kVideoOrder;
    return kUnknownKey;
}

// Indexed by CollectionKey, so the order must match the enum.
constexpr const char* kCollectionKeyNames[] = {"group", "id",    "items",    "language",
                                               "name",  "order", "urlPrefix"};
// Indexed by VideoKey in the same way.
constexpr const char* kVideoKeyNames[] = {"assets", "bundle", "embedded", "id", "name", "order"};

// For "order" and "a 32-bit integer" this gives: "order" is not a 32-bit integer, with the key in
// quotes.
std::string wrongKind(const char* key, const char* what) {
    return std::string("\"") + key + "\" is not " + what;
}

// Builds the records straight from the reader's events, so the text is read
// once and no document tree is made and thrown away. A record with a fault
// fails the whole catalog; the reading still runs to the end of the text so
// that text which is not JSON at all is reported as such. As in any JSON
// object, a key given twice counts with its last value.
class CatalogReader : public nlohmann::json_sax<json> {
  public:
    // Null until the top-level array opens; an empty array therefore gives an empty list, not a
    // missing one.
    std::shared_ptr<CollectionList> list;
    std::string fault;  // the first record's fault, in file order
    bool notJson = false;

    // A null under a known key is a fault, while a key left out is none and leaves the field at
    // its default.
    bool null() override { return scalar(); }
    bool boolean(bool value) override {
        if (!skipping_ && at_ == At::Video && key_ == kEmbedded) {
            video_->isEmbedded = value;
            // Clearing the slot lets a later good value cancel an earlier bad one under the same
            // key; the other setters do the same.
            videoFaults_[kEmbedded].clear();
            return true;
        }
        return scalar();
    }
    bool number_integer(number_integer_t value) override { return integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        // Checked before the cast to signed, where a huge value could turn negative and pass as
        // valid. 3000000000 exceeds 2147483647 and ends as a fault of its key.
        if (value > static_cast<number_unsigned_t>(std::numeric_limits<int>::max()))
            return scalar();
        return integer(static_cast<number_integer_t>(value));
    }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t& value) override {
        if (!skipping_) {
            if (at_ == At::Collection) {
                if (std::string* field = collectionString()) {
                    *field = value;
                    // Rebased as it is stored, so the finished collection carries only the rebased
                    // address.
                    if (key_ == kUrlPrefix)
                        *field = ContentHost::rebase(*field);
                    collectionFaults_[key_].clear();
                    return true;
                }
            } else if (at_ == At::Video) {
                if (std::string* field = videoString()) {
                    *field = value;
                    videoFaults_[key_].clear();
                    return true;
                }
            }
        }
        return scalar();
    }
    // JSON text has no binary values; the base class still requires the override.
    bool binary(binary_t&) override { return scalar(); }

    bool start_object(std::size_t) override {
        // Inside a skipped value only the depth is tracked, so its brackets cannot change the
        // state.
        if (skipping_) {
            ++skipping_;
            return true;
        }
        switch (at_) {
            case At::List:
                collection_ = std::make_shared<Collection>();
                // The slots are reused by every collection, so those of the previous one must be
                // emptied here.
                for (auto& f : collectionFaults_)
                    f.clear();
                at_ = At::Collection;
                return true;
            case At::Items:
                video_ = std::make_shared<Video>();
                for (auto& f : videoFaults_)
                    f.clear();
                at_ = At::Video;
                return true;
            default:
                container();
                return true;
        }
    }
    bool end_object() override {
        if (skipping_) {
            --skipping_;
            return true;
        }
        if (at_ == At::Video) {
            std::string& itemsFault = collectionFaults_[kItems];
            // Takes the first fault in enum order, and only if no earlier item left one. The
            // episode is added even when faulty, since the whole catalog is rejected later.
            for (auto& f : videoFaults_)
                if (!f.empty() && itemsFault.empty())
                    itemsFault = std::move(f);
            collection_->items.push_back(std::move(video_));
            at_ = At::Items;
        } else if (at_ == At::Collection) {
            // An episode's fault sits in the items slot and competes at that rank: a collection
            // with a bad "order" and an episode with a bad "id" reports the episode's, because
            // kItems comes before kCollectionOrder.
            for (auto& f : collectionFaults_)
                if (!f.empty() && fault.empty())
                    fault = std::move(f);
            list->push_back(std::move(collection_));
            at_ = At::List;
        }
        return true;
    }
    bool start_array(std::size_t) override {
        if (skipping_) {
            ++skipping_;
            return true;
        }
        if (at_ == At::Document) {
            list = std::make_shared<CollectionList>();
            at_ = At::List;
            return true;
        }
        if (at_ == At::Collection && key_ == kItems) {
            // A second "items" array replaces the first, along with any fault found in it.
            collection_->items.clear();
            collectionFaults_[kItems].clear();
            at_ = At::Items;
            return true;
        }
        container();
        return true;
    }
    bool end_array() override {
        if (skipping_) {
            --skipping_;
            return true;
        }
        if (at_ == At::Items)
            at_ = At::Collection;
        else if (at_ == At::List)
            at_ = At::Done;
        return true;
    }
    bool key(string_t& name) override {
        if (skipping_)
            return true;
        // One key_ serves both records. After an items array closes it still holds an episode's
        // key, which does no harm because the next event is either a new key or the end of the
        // collection.
        if (at_ == At::Collection)
            key_ = collectionKey(name);
        else if (at_ == At::Video)
            key_ = videoKey(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        notJson = true;
        // False stops the reader; all other handlers return true so that reading goes on after a
        // fault.
        return false;
    }

  private:
    // The enclosing position is implied by each state, so no stack is needed: Video returns to
    // Items, Items to Collection, Collection to List. Deeper nesting is handled by skipping_.
    enum class At { Document, List, Collection, Items, Video, Done };

    // Null for keys that do not hold a string, including unknown ones, which sends the value on to
    // scalar().
    std::string* collectionString() {
        switch (key_) {
            case kGroup:
                return &collection_->group;
            case kCollectionId:
                return &collection_->id;
            case kCollectionName:
                return &collection_->name;
            case kLanguage:
                return &collection_->language;
            case kUrlPrefix:
                return &collection_->urlPrefix;
            default:
                return nullptr;
        }
    }
    std::string* videoString() {
        switch (key_) {
            case kVideoId:
                return &video_->id;
            case kVideoName:
                return &video_->name;
            case kBundle:
                return &video_->bundle;
            case kAssets:
                return &video_->asset;
            default:
                return nullptr;
        }
    }

    bool integer(number_integer_t value) {
        // The reader delivers 64-bit values while the fields are int: -2147483648 is accepted,
        // -2147483649 becomes a fault.
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return scalar();
        if (!skipping_) {
            if (at_ == At::Collection && key_ == kCollectionOrder) {
                collection_->order = static_cast<int>(value);
                collectionFaults_[kCollectionOrder].clear();
                return true;
            }
            if (at_ == At::Video && key_ == kVideoOrder) {
                video_->order = static_cast<int>(value);
                videoFaults_[kVideoOrder].clear();
                return true;
            }
        }
        return scalar();
    }

    // A value that no field took: a fault where a record's key wanted
    // another kind, nothing under a key the records do not have.
    bool scalar() {
        if (!skipping_)
            misplaced();
        return true;
    }
    // An array or object that no record takes is passed over whole.
    void container() {
        misplaced();
        // The opening bracket already counts as one level. For "name": [[1], 2] the depth runs 1,
        // 2, 1, 0, and normal reading resumes after the last bracket.
        skipping_ = 1;
    }

    void misplaced() {
        switch (at_) {
            case At::Document:
                fault = "the top level is not an array";
                // Done keeps later events from adding faults or opening a list.
                at_ = At::Done;
                break;
            case At::List:
                if (fault.empty())
                    fault = "a collection is not an object";
                break;
            case At::Items:
                // The first fault among the items is kept, whether it came from an episode or from
                // a value that is not an object.
                if (collectionFaults_[kItems].empty())
                    collectionFaults_[kItems] = "an item is not an object";
                break;
            case At::Collection:
                // Overwrites an earlier message, as the latest value of a key decides.
                if (key_ != kUnknownKey)
                    collectionFaults_[key_] = collectionFault();
                break;
            case At::Video:
                if (key_ != kUnknownKey)
                    videoFaults_[key_] = videoFault();
                break;
            case At::Done:
                break;
        }
    }

    std::string collectionFault() const {
        if (key_ == kItems)
            return wrongKind("items", "an array");
        if (key_ == kCollectionOrder)
            return wrongKind("order", "a 32-bit integer");
        return wrongKind(kCollectionKeyNames[key_], "a string");
    }
    std::string videoFault() const {
        if (key_ == kEmbedded)
            return wrongKind("embedded", "a boolean");
        if (key_ == kVideoOrder)
            return wrongKind("order", "a 32-bit integer");
        return wrongKind(kVideoKeyNames[key_], "a string");
    }

    At at_ = At::Document;
    int skipping_ = 0;  // depth inside a value passed over
    int key_ = kUnknownKey;
    std::shared_ptr<Collection> collection_;
    std::shared_ptr<Video> video_;
    std::array<std::string, kCollectionKeys> collectionFaults_;
    std::array<std::string, kVideoKeys> videoFaults_;
};

}  // namespace

std::shared_ptr<CollectionList> InAppParser::Parse(std::string_view text, std::string* error) {
    CatalogReader reader;
    json::sax_parse(text, &reader);
    const char* reason = nullptr;
    // Broken syntax outranks a recorded fault: a text cut off after "[1," has already noted that a
    // collection is not an object, yet is reported as invalid JSON.
    if (reader.notJson)
        reason = "the text is not valid JSON";
    else if (!reader.fault.empty())
        reason = reader.fault.c_str();
    else if (!reader.list)
        reason = "the top level is not an array";
    // The reason may point into the reader's own string, so it is copied out while the reader is
    // alive. On success `error` is left untouched.
    if (reason) {
        if (error)
            *error = reason;
        return nullptr;
    }
    return std::move(reader.list);
}

}  // namespace pomtik
