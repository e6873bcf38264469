#pragma once
// InfoBox: the record of one information box - a header and a content text, each kept in
// every language (index order of the language table). The main menu copies the current
// language's texts into _Head and _Content; the information boxes show those.

#include <string>
#include <vector>

struct InfoBox {
    std::string _Head;
    std::string _Content;
    std::vector<std::string> _LocalizedHeader;   // one per language index
    std::vector<std::string> _LocalizedContent;  // one per language index
};
