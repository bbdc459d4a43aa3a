---@meta _
-- The event tags of the game UI's callback registries: `GenerateCallbackEvents` declares
-- the events a registry knows (and exposes them at its `Event` field), and the methods that
-- register, trigger or drop a callback take one of those names as their first argument.
-- The parameters and types are those the vendor set declares.

---Adds the names of `events` (a list of strings) to the events of this registry.
---@generates-events 1 Event
function CallbackRegistryMixin:GenerateCallbackEvents(events) end

---Calls `func` whenever `event` is triggered on this registry; with extra arguments, they
---are passed to `func` first. Returns the owner the callback is kept under.
---@callback-event-arg 1
---@return any owner
function CallbackRegistryMixin:RegisterCallback(event, func, owner, ...) end

---As `RegisterCallback`, returning a handle whose `Unregister` drops the callback again.
---@callback-event-arg 1
---@return table
function CallbackRegistryMixin:RegisterCallbackWithHandle(event, func, owner, ...) end

---Calls every callback registered for `event`, with the extra arguments.
---@callback-event-arg 1
function CallbackRegistryMixin:TriggerEvent(event, ...) end

---Drops the callback that `owner` registered for `event`.
---@callback-event-arg 1
function CallbackRegistryMixin:UnregisterCallback(event, owner) end
