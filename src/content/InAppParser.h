#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "content/Collection.h"

namespace pomtik {

// Reads the catalog text: a JSON array of collections, each with its episodes.
class InAppParser {
  public:
    // The collections in file order, or none when the text is not a catalog:
    // not JSON, a top level that is not an array of collection objects, or a
    // known key holding the wrong kind of value. `error` then says why.
    static std::shared_ptr<CollectionList> Parse(std::string_view json,
                                                 std::string* error = nullptr);
};

}  // namespace pomtik
