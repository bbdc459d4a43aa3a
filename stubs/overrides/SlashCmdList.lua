---@meta _
-- The handlers of slash commands, keyed by the command's name.

---@type table<string, fun(msg: string, editBox: table?)>
SlashCmdList = {}
