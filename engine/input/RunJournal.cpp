/*
 * Holds the one journal shared process-wide, created on first use.
 */
#include "engine/input/RunJournal.h"

namespace vx {

RunJournal& CurrentRunJournal() {
    static RunJournal journal;
    return journal;
}

}  // namespace vx
