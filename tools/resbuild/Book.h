#pragma once

#include "tools/resbuild/Builder.h"
#include "tools/resbuild/Items.h"

#include <string>
#include <vector>

namespace resbuild {

// A page text ('CST') from a text source: the first line is the title, the
// rest the body. Lines of one paragraph are joined with a space; a blank line
// starts a new paragraph. Lines starting with '#' are comments. Link tags
// "<#picture,target>" and comment tags "<!...>" are written as the book reads
// them; a target of 5000-9999 is a sound, any other a page of the section.
EncodedItem EncodePageText(const std::string& text, const std::string& file);

// A page record ('FBP') from words: "text <id>" and optionally "kind <n>",
// "type <0-6>", up to four "demo <id> <count> <label>", "intro <id> <count>",
// "base <picture>", "hidden <0|1>", "reload <0|1>".
EncodedItem EncodePageRecord(const std::vector<std::string>& words, const std::string& file,
                             int line);

// The book's sections, when block 5 holds page records: every page of each
// section has its record and text; links lead to pages of the section;
// demo labels lie inside the section's label list; the contents lists and
// their page tables agree with the pages' titles; link pictures fit the text
// line.
std::vector<std::string> ValidateBook(const std::vector<BuiltBlock>& blocks);

} // namespace resbuild
