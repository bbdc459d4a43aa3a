---@meta
-- Stub declarations of the class scans' corpus test: one of each class-scan tag.

---@class ClassLib
ClassLib = {}

---@generic T, P
---@defclass T : P
---@param name `T`
---@param parent? P
---@return T
function ClassLib.NewClass(name, parent) end

---@class WidgetBase
---@field shown boolean
---@constructor New

---@class WidgetBuilder
WidgetBuilder = {}

---@built-name 1
---@param name string
---@return WidgetBuilder
function WidgetBuilder:SetName(name) end

---@builds-field 1 number
---@param field string
---@return WidgetBuilder
function WidgetBuilder:AddNumber(field) end

---@return built:WidgetBase
function WidgetBuilder:Finish() end

---@class EventHub
EventHub = {}

---@generates-events 1 Events
---@param events string[]
function EventHub:RegisterEvents(events) end
