// Reading the asset tool's JSON inputs with errors that name the file.
#pragma once

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>

namespace assetgen {

// The file's JSON object holding an array under `listName`; throws std::runtime_error naming
// the file when it cannot be read, is not JSON, or lacks the array.
inline nlohmann::json ReadJsonList(const std::string& path, const std::string& listName) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot open the file");
    std::stringstream ss;
    ss << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(ss.str());
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(path + ": not JSON: " + e.what());
    }
    if (!doc.is_object() || !doc.contains(listName) || !doc[listName].is_array()) {
        throw std::runtime_error(path + ": needs a \"" + listName + "\" array");
    }
    return std::move(doc[listName]);
}

}  // namespace assetgen
