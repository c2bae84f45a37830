@echo inner got %1
