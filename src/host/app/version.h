#pragma once

namespace host {

const char* version();

}  // namespace host
