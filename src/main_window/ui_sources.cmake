# Sources of this folder that need widgets, added to vornel_ui.
