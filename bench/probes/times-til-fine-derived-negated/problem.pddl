(define (problem x) (:domain d) (:init (sun) (at 4.00004 (not (sun))) (at 9 (sun))) (:goal (photo)))
