(define (problem ptp) (:domain pt) (:init (a)) (:goal (and (da) (db) (idle))))
