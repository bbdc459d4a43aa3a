---@meta _
-- A frame created with a name is also stored as a global of that name, which other files
-- of the add-on read. The parameters and types are those the vendor set declares.

---Creates a widget of the given type. With `name`, the new frame is stored as the global
---of that name as well; `parent` anchors it in the frame tree, and `template` (one name or
---a comma-separated list) applies XML templates to it.
---@generic T, Tp
---@param frameType `T` | FrameType
---@param name? string
---@param parent? any
---@param template? `Tp` | Template
---@param id? number
---@return table|T|Tp frame
---@creates-global 2
function CreateFrame(frameType, name, parent, template, id) end
