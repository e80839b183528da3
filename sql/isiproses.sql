SET FOREIGN_KEY_CHECKS=0;
-- Sample process data: none.
SET FOREIGN_KEY_CHECKS=1;
