---@meta _
-- `error` never hands control back, so a branch or a function body ending in a call of it
-- does not fall through. The parameters are those the vendor set declares.

---Raises `message` as an error. For a string message, `level` picks the call whose
---position is put in front of it: 1 (the default) the function that called `error`,
---2 that function's caller, and so on; 0 adds no position.
---@param message any
---@param level?  integer
---@noreturn
function error(message, level) end
