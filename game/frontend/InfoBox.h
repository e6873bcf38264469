#pragma once
// InfoBox: the record of one information box - a header and a content text, each kept in
// every language (index order of the language table). The main menu copies the current
// language's texts into _Head and _Content; the information boxes show those. The record's
// name says which mode it describes ("Build mode", "Strategy mode", "FPS mode") and so which
// illustration the mode panel shows with it.

#include <string>
#include <vector>

struct InfoBox {
    std::string _Name;                           // the record's own name
    std::string _Head;
    std::string _Content;
    std::vector<std::string> _LocalizedHeader;   // one per language index
    std::vector<std::string> _LocalizedContent;  // one per language index
};
