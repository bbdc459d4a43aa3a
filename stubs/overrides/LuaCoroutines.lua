---@meta _
-- The coroutine library of Lua 5.1. The game's interpreter keeps it whole; the vendor set's
-- Lua folder has no file for it.

---@class coroutinelib
coroutine = {}

---Wraps `f` in a new coroutine, suspended until the first `coroutine.resume` starts it.
---@param f fun(...):...
---@return thread
---@nodiscard
function coroutine.create(f) end

---Runs `co` until it yields, returns or fails. The arguments reach the body on the first
---resume and the pending `coroutine.yield` after that. The first result is false when the
---coroutine raised an error (the error follows), true otherwise (the yielded or returned
---values follow).
---@param co thread
---@param ... any
---@return boolean success
---@return any ...
function coroutine.resume(co, ...) end

---The coroutine this code runs in; nil on the main thread.
---@return thread?
---@nodiscard
function coroutine.running() end

---Where `co` stands: "running" (it is the caller), "suspended" (not started yet or
---yielded), "normal" (it resumed another coroutine) or "dead" (finished or failed).
---@param co thread
---@return "running"|"suspended"|"normal"|"dead"
---@nodiscard
function coroutine.status(co) end

---A new coroutine over `f`, handed back as a function: each call resumes it with the call's
---arguments and returns what it yields or returns. An error inside is raised in the caller.
---@param f fun(...):...
---@return fun(...):...
---@nodiscard
function coroutine.wrap(f) end

---Suspends the running coroutine. Its values become the results of the `coroutine.resume`
---that ran it; the arguments of the next resume become this call's results.
---@param ... any
---@return any ...
function coroutine.yield(...) end
